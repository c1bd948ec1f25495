#pragma once

class QWidget;
class TForm2;
class TForm3;
class THelpForm;

// The connection guide, the recommended settings and the help window, each built the first time
// it is asked for (and handed to the running program, which destroys it at the end): most runs
// never open them, and the main window's first frame does not wait for them. A window already set
// (Form2, Form3, HelpForm) is the one answered.
namespace secondarywindows {

TForm2& connectionGuide();
TForm3& recommendedSettings();
THelpForm& help();

// Shows a secondary window (its show handler runs only if it was hidden) and brings it to the
// front.
void showAndRaise(QWidget& window);

} // namespace secondarywindows
