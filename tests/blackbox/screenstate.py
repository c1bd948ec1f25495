#!/usr/bin/python3
"""What the running program's main window shows, read from its accessibility tree over AT-SPI.

    screenstate.py [--pid PID] show
    screenstate.py [--pid PID] wait [--timeout SECONDS] FACT=TEXT...
    screenstate.py --pid PID names SECONDS

`show` prints every fact once; `wait` polls until every FACT shows exactly TEXT and prints them,
or gives up after the timeout (15 s unless told) and prints what was expected beside what is
shown. `names` listens for SECONDS and prints, one a line, each change of a control's accessible
name that the program announces ("ROLE: NAME", the name as it reads when the news arrives). Exit codes: 0 shown, 1 not shown in time, 2 the program has ended or this machine has no
AT-SPI bindings for Python.

Facts (values are printed as JSON strings):
    title    the main window's caption
    panel    the message panel's whole text (line breaks as \\n)
    status   the connection state ("Cihaz bağlı", "Bağlantı bekleniyor", "--")
    count    the call count beside "Çağrı sayısı : "
    model    the model label ("Cihaz modeli: ...", or empty)
    serial   the serial label ("Seri no: ...", or empty)
    levels   the four signal value labels, space-separated ("- - - -" before any signal)
    meters   the four signal meters' positions, space-separated
    columns  the grid's header captions from left to right, joined by " | "
    balloon  the tray balloon shown, its title and body joined by " | " (empty when none shows)
    rows     how many rows the grid holds
    rowN     the grid's N-th row from the top (row1 first), its cells from left to right joined
             by " | "

Controls are found by their place and role in the tree, never by accessible names: the main window
is the frame whose client panel holds the grid (a table); in that panel the message panel is the
text box, the signal box is the group holding the meters (progress bars) and the status box the
other group of labels. Labels are taken in the order the window creates them: in the status box
Label9, Label22, Label5, Label24, Label25; in the signal box Label1 to Label4 come first. A label
reaches the bus only through its accessible name (Qt's labels have no text interface): the
window's named labels are announced as "NAME: CAPTION" (see label_text), and an unnamed label
that shows nothing is named after its group box, so that name reads as the empty text.
Grid columns are ordered by where their headers sit on the screen, as a person reads them.
"""

import argparse
import json
import os
import sys
import time
import warnings

warnings.simplefilter("ignore", DeprecationWarning)

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:
    print(f"screenstate: no AT-SPI bindings for Python ({error}); "
          "install python3-gi and gir1.2-atspi-2.0", file=sys.stderr)
    sys.exit(2)

APP_NAME = "Caller ID Test"
EXECUTABLE = "callerid-test"
CELL_SEPARATOR = " | "
FIXED_FACTS = ("title", "panel", "status", "count", "model", "serial", "levels", "meters",
               "balloon", "columns", "rows")


class Gone(Exception):
    """The program is not running any more: waiting longer cannot help."""


class NotYet(Exception):
    """The tree is not (yet) in the shape expected: the window may still be coming up."""


def children(node):
    count = node.get_child_count()
    return [child for child in (node.get_child_at_index(i) for i in range(count)) if child]


def with_role(nodes, role):
    return [node for node in nodes if node.get_role() == role]


def shown_text(node):
    if "Text" in node.get_interfaces():
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    return node.get_name() or ""


def find_application(pid):
    desktop = Atspi.get_desktop(0)
    desktop.clear_cache()
    for app in children(desktop):
        try:
            if pid is not None:
                found = app.get_process_id() == pid
            else:
                found = (app.get_name() == APP_NAME
                         or os.path.basename(app.get_description() or "") == EXECUTABLE)
        except Exception:
            continue  # an application that left the bus while being looked at
        if found:
            # Nothing of the program may come from a cache: every fact is read fresh.
            app.set_cache_mask(Atspi.Cache.NONE)
            app.clear_cache()
            return app
    raise NotYet(f"no application {APP_NAME!r} on the accessibility bus")


def main_window(app):
    for frame in with_role(children(app), Atspi.Role.FRAME):
        for client in with_role(children(frame), Atspi.Role.PANEL):
            if with_role(children(client), Atspi.Role.TABLE):
                return frame, client
    raise NotYet("no main window (a frame whose panel holds the grid)")


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def balloon_text(app):
    # The tray balloon is a notification of its own holding the icon, then the title and the
    # body labels.
    for frame in with_role(children(app), Atspi.Role.NOTIFICATION):
        labels = with_role(children(frame), Atspi.Role.LABEL)
        if len(labels) == 2 and showing(frame):
            return CELL_SEPARATOR.join(shown_text(label) for label in labels)
    return ""


def group_boxes(client):
    signals = status = None
    for box in with_role(children(client), Atspi.Role.PANEL):
        inside = children(box)
        if with_role(inside, Atspi.Role.PROGRESS_BAR):
            signals = box, inside
        elif with_role(inside, Atspi.Role.LABEL):
            status = box, inside
    if signals is None or status is None:
        raise NotYet("no signal box or no status box")
    return signals, status


def label_text(label, box, name, announced_with_name):
    """What the label shows. A label with an accessible name is announced as "NAME: CAPTION", as the
    name alone while it shows nothing, and as its caption where the caption starts with the name
    ("Cihaz modeli: ..."); an unnamed empty label is named after its group box."""
    text = shown_text(label)
    if text in (name, box.get_name() or ""):
        return ""
    prefix = name + ": "
    if announced_with_name and text.startswith(prefix):
        return text[len(prefix):]
    return text


def grid_facts(table):
    # The header cells are the table's first children, one per column in the order the table
    # numbers its columns (the table's own header query needs a row, so it fails on an empty grid).
    column_count = Atspi.Table.get_n_columns(table)
    headers = with_role(children(table), Atspi.Role.TABLE_COLUMN_HEADER)
    if len(headers) != column_count:
        raise NotYet("the grid's header is not complete")
    left_edges = [Atspi.Component.get_extents(h, Atspi.CoordType.SCREEN).x for h in headers]
    if len(set(left_edges)) != column_count:
        raise NotYet("grid columns not laid out yet")
    order = sorted(range(column_count), key=lambda c: left_edges[c])
    facts = {"columns": CELL_SEPARATOR.join(headers[c].get_name() for c in order)}
    # A screen reader takes the columns in the table's order: it must be the order shown.
    if order != list(range(column_count)):
        facts["columns"] = "in another order than shown: " + CELL_SEPARATOR.join(
            header.get_name() for header in headers)
    row_count = Atspi.Table.get_n_rows(table)
    facts["rows"] = str(row_count)
    for row in range(row_count):
        cells = [Atspi.Table.get_accessible_at(table, row, c) for c in order]
        facts[f"row{row + 1}"] = CELL_SEPARATOR.join(
            cell.get_name() if cell else "" for cell in cells)
    return facts


def read_facts(pid):
    app = find_application(pid)
    frame, client = main_window(app)
    (signal_box, signals), (status_box, status) = group_boxes(client)
    status_labels = with_role(status, Atspi.Role.LABEL)
    signal_labels = with_role(signals, Atspi.Role.LABEL)
    meters = with_role(signals, Atspi.Role.PROGRESS_BAR)
    panels = with_role(children(client), Atspi.Role.TEXT)
    if len(status_labels) != 5 or len(signal_labels) != 8 or len(meters) != 4 or not panels:
        raise NotYet("the status box, the signal box or the message panel is not complete")
    facts = {
        "title": frame.get_name() or "",
        "panel": shown_text(panels[0]),
        "status": label_text(status_labels[0], status_box, "Bağlantı durumu", True),
        "count": label_text(status_labels[2], status_box, "Çağrı sayısı", True),
        "model": label_text(status_labels[3], status_box, "Cihaz modeli", False),
        "serial": label_text(status_labels[4], status_box, "Seri no", False),
        "levels": " ".join(label_text(label, signal_box, f"Telefon {line} sinyal değeri", True)
                           for line, label in enumerate(signal_labels[:4], start=1)),
        "meters": " ".join(f"{Atspi.Value.get_current_value(m):g}" for m in meters),
    }
    facts["balloon"] = balloon_text(app)
    facts.update(grid_facts(with_role(children(client), Atspi.Role.TABLE)[0]))
    return facts


def program_running(pid):
    if pid is None:
        return True
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    # A program that ended but was not yet waited for is a zombie: gone all the same.
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def snapshot(pid):
    """The facts now shown, or None with the reason they cannot be read at this moment."""
    if not program_running(pid):
        raise Gone(f"the program (pid {pid}) is not running")
    try:
        return read_facts(pid), None
    except NotYet as reason:
        return None, str(reason)
    except Exception as error:  # a D-Bus error or time-out while the tree changes under us
        return None, f"{type(error).__name__}: {error}"


def print_facts(facts, keys=None):
    for key in keys or sorted(facts, key=fact_order):
        print(f"  {key}: {json.dumps(facts.get(key), ensure_ascii=False)}")


def fact_order(key):
    if key in FIXED_FACTS:
        return (FIXED_FACTS.index(key), 0)
    return (len(FIXED_FACTS), int(key[3:]) if key[3:].isdigit() else 0)


def parse_expectations(pairs):
    expected = {}
    for pair in pairs:
        key, sep, value = pair.partition("=")
        known = key in FIXED_FACTS or (key.startswith("row") and key[3:].isdigit()
                                       and int(key[3:]) > 0)
        if not sep or not known:
            raise SystemExit(f"screenstate: not a FACT=TEXT pair of a known fact: {pair!r}")
        expected[key] = value
    return expected


def matches(facts, expected):
    return sum(facts.get(key) == value for key, value in expected.items())


def wait(pid, expected, timeout):
    deadline = time.monotonic() + timeout
    # On failure the reading that came closest tells most: the window may have moved on since.
    closest, reason = None, "nothing read yet"
    while True:
        facts, why = snapshot(pid)
        if facts is not None:
            if matches(facts, expected) == len(expected):
                print("shown:")
                print_facts(facts, list(expected))
                return 0
            if closest is None or matches(facts, expected) >= matches(closest, expected):
                closest = facts
        else:
            reason = why
        if time.monotonic() >= deadline:
            break
        time.sleep(0.1)
    if closest is None:
        print(f"the program's window never came up on the accessibility bus (AT-SPI) "
              f"within {timeout:g} s: {reason}")
        return 1
    print(f"not shown within {timeout:g} s; the closest reading:")
    for key, value in expected.items():
        shown = closest.get(key)
        mark = "ok " if shown == value else "!! "
        print(f"{mark} {key}: expected {json.dumps(value, ensure_ascii=False)}, "
              f"shown {json.dumps(shown, ensure_ascii=False)}")
    print("everything shown at that reading:")
    print_facts(closest)
    return 1


def show(pid, timeout):
    deadline = time.monotonic() + timeout
    while True:
        facts, reason = snapshot(pid)
        if facts is not None:
            print_facts(facts)
            return 0
        if time.monotonic() >= deadline:
            print(f"cannot read the window: {reason}")
            return 1
        time.sleep(0.1)


def name_changes(pid, seconds):
    announced = []

    def on_name_change(event):
        try:
            source = event.source
            if source.get_process_id() == pid:
                announced.append(f"{source.get_role_name()}: {source.get_name()}")
        except Exception:
            pass  # a control that went away before it could be read

    listener = Atspi.EventListener.new(on_name_change)
    listener.register("object:property-change:accessible-name")
    GLib.timeout_add(int(seconds * 1000), Atspi.event_quit)
    Atspi.event_main()
    listener.deregister("object:property-change:accessible-name")
    if not program_running(pid):
        raise Gone(f"the program (pid {pid}) ended while listening")
    for line in announced:
        print(line)
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pid", type=int, help="the program's process id")
    commands = parser.add_subparsers(dest="command", required=True)
    show_parser = commands.add_parser("show", help="print every fact")
    show_parser.add_argument("--timeout", type=float, default=15.0)
    wait_parser = commands.add_parser("wait", help="wait until the window shows the facts")
    wait_parser.add_argument("--timeout", type=float, default=15.0)
    wait_parser.add_argument("facts", nargs="+", metavar="FACT=TEXT")
    names_parser = commands.add_parser("names", help="print the name changes announced")
    names_parser.add_argument("seconds", type=float)
    args = parser.parse_args()
    try:
        if args.command == "names":
            if args.pid is None:
                parser.error("names needs --pid")
            return name_changes(args.pid, args.seconds)
        if args.command == "show":
            return show(args.pid, args.timeout)
        return wait(args.pid, parse_expectations(args.facts), args.timeout)
    except Gone as reason:
        print(f"screenstate: {reason}")
        return 2


if __name__ == "__main__":
    sys.exit(main())
