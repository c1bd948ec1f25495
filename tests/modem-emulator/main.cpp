// modem-emulator: an emulated caller-ID modem on a pseudo-terminal, steered line by line from
// standard input, for the black-box check of the program on a modem. It prints its port's name,
// then reads commands:
//   say TEXT     sends TEXT as one line of the modem's (a RING, a field of a report)
//   vanish       pulls the modem out: its port disappears
//   return       plugs it in again
// and ends at the end of its input.
#include "fixtures/ModemEmulator.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ModemEmulator::Behaviour behaviour;
    behaviour.callerIdCommands = {"AT#CID=1"};
    behaviour.gmmAnswer = "CX93010 USB Voice Modem";
    ModemEmulator modem(behaviour);
    std::cout << modem.port().toStdString() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QByteArray command = QByteArray::fromStdString(line);
        if (command.startsWith("say "))
            modem.report({command.mid(4)});
        else if (command == "vanish")
            modem.vanish();
        else if (command == "return")
            modem.reappear();
        else
            std::cerr << "modem-emulator: unknown command: " << line << std::endl;
    }
    return 0;
}
