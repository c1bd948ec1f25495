#include "guides/SecondaryWindows.h"

#include "guides/TForm2.h"
#include "guides/TForm3.h"
#include "guides/THelpForm.h"
#include "platform/Application.h"

#include <memory>

namespace secondarywindows {

namespace {

template <class Window>
Window& builtOnce(Window*& global) {
    if (!global) {
        auto window = std::make_unique<Window>();
        Window* built = window.get();
        application::adoptWindow(std::move(window));
        global = built;
    }
    return *global;
}

} // namespace

TForm2& connectionGuide() {
    return builtOnce(Form2);
}

TForm3& recommendedSettings() {
    return builtOnce(Form3);
}

THelpForm& help() {
    return builtOnce(HelpForm);
}

void showAndRaise(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace secondarywindows
