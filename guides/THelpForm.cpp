#include "guides/THelpForm.h"

THelpForm* HelpForm = nullptr;

THelpForm::THelpForm(QWidget* parent) : QWidget(parent) { setWindowTitle(QStringLiteral("Yardım")); }
