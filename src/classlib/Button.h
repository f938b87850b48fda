// Stands in for the class library's push button on a Qt push button: a caption and a
// click notification. Left out: default and cancel buttons, modal results and images.
#pragma once

#include "Controls.h"

#include <QPushButton>

#include <functional>

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr);

    // Called with the button as Sender on every click.
    TNotifyEvent OnClick;
};
