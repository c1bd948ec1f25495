#pragma once

#include "device/CallerIdControl.h"

// A control with no device attached: it starts, and reports no model and no serial.
class NoDeviceControl : public CallerIdControl {
    Q_OBJECT
public:
    ControlStatus putProperty201(bool) override { return ControlStatus::success(); }
    ControlStatus startMonitoring() override { return ControlStatus::success(); }
    ControlStatus getParameter(const QString&, QString& value) override {
        value.clear();
        return ControlStatus::success();
    }
};
