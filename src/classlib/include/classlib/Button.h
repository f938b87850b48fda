// Stands in for the class library's push button on a Qt push button: a caption and a
// click notification. A focused button is pressed by Return and Enter as well as by Space,
// as on the platform the program comes from (Qt leaves Return to dialogs' default buttons).
// Left out: default and cancel buttons, modal results and images.
#pragma once

#include "classlib/Controls.h"

#include <QPushButton>

#include <functional>

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget* parent = nullptr);

    // Called with the button as Sender on every click.
    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
