// Stands in for the class library's form on a top-level Qt widget, built from a stored
// design: a Qt Designer form compiled by uic. The design holds the window's geometry,
// caption, font and components as Qt properties, and what Qt has no property for as
// dynamic properties in the library's own terms: Color (a system colour follows the
// palette), FontHeight (negative: the character height in pixels), Scaled, BorderIcons,
// Position, and the names of the handlers OnCreate and, on buttons, OnClick. A handler
// name is bound to the form's invokable method of that name taking one TObject*. A form
// centred on the screen opens on the primary screen, centred in its free area frame and
// all; one that area cannot hold opens at the largest size that fits, no smaller than its
// least size. Moved to a screen of another scale, a form keeps its size in logical
// pixels, as on a Wayland desktop. Left out: menus, modal showing, docking, form styles
// and window states.
#pragma once

#include "classlib/Controls.h"
#include "classlib/SysUtils.h"
#include "classlib/Types.h"

#include <QWidget>

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(TComponent* Owner);

    void SetCaption(const String& caption);
    String Caption() const;
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    TColor Color() const { return color; }

    // Runs the design's OnCreate handler: the form's construction is complete.
    void AfterConstruction();

protected:
    template <class Design>
    void LoadDesign()
    {
        Design().setupUi(this);
        ApplyDesign();
    }

    template <class Component>
    Component* FindComponent(const char* name) const
    {
        return findChild<Component*>(QString::fromLatin1(name));
    }

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyDesign();
    void ApplyFont();
    void ApplyBorderIcons();
    void BindClicks();
    void CentreOnScreen();
    void Invoke(const QByteArray& handler, TObject* sender);

    TColor color = clBtnFace;
    QByteArray onCreate;
    bool centred = false;
    bool shownOnce = false;
};
