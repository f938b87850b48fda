// What assistive tools read of a panel, and the events that tell them it has changed: the
// panel's items, each a name and a value with the square of the panel it stands for, the
// item that has the keyboard, the one that carries the panel's description, and what the
// panel last announced. The panel writes it (Panel.h) and its accessible interfaces read it
// (PanelAccessible_p.h); neither sees the other. Private to the class library.
#pragma once

#include "classlib/SysUtils.h"
#include "classlib/Types.h"

#include <QObject>

#include <vector>

class QWidget;

class PanelAccessibleModel : public QObject {
    Q_OBJECT
public:
    struct Item {
        String name;
        String value;
        TRect bounds; // in the control's pixels
    };

    // The model of `control`, which owns it as a child and keeps it to its own end, after the
    // accessible interfaces that read it are gone.
    explicit PanelAccessibleModel(QWidget& control);
    // The model `object` owns; none for an object that has none.
    static PanelAccessibleModel* Of(QObject* object);

    QWidget& Control() const { return control; }

    // Items of these names, with no value yet.
    void SetItems(const std::vector<String>& names);
    // The item's value, and its square; the value's change told as one.
    void SetValue(int item, const String& value, const TRect& bounds);
    // The same, told as an announcement of the item's name and value.
    void AnnounceValue(int item, const String& value, const TRect& bounds);
    // The item that has the keyboard while the control has it; `entering`: it took the
    // keyboard into the control, so it carries the control's description until the next.
    void SetFocus(int item, bool entering);
    void Announce(const String& text);

    const std::vector<Item>& Items() const { return items; }
    int Focus() const { return focus; }
    // The item that carries the control's description, which screen readers then say once,
    // with it, rather than with the control around it (Orca 48 says a spin box's
    // surroundings twice); -1 when none does.
    int Described() const { return described; }
    const String& Announcement() const { return announcement; }
    // The announcement's place among the control's accessible children: after the items.
    int AnnouncementIndex() const { return int(items.size()); }

private:
    QWidget& control;
    std::vector<Item> items;
    int focus = -1;
    int described = -1;
    String announcement;
};
