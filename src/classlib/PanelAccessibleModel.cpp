#include "PanelAccessibleModel_p.h"

#include <QAccessible>
#include <QWidget>

#include <limits>

namespace {

void Send(QWidget& control, QAccessible::Event type, int child)
{
    QAccessibleEvent event(&control, type);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

} // namespace

PanelAccessibleModel::PanelAccessibleModel(QWidget& control)
    : QObject(&control)
    , control(control)
{
}

PanelAccessibleModel* PanelAccessibleModel::Of(QObject* object)
{
    return object ? object->findChild<PanelAccessibleModel*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void PanelAccessibleModel::SetItems(const std::vector<String>& names)
{
    items.clear();
    for (const String& name : names)
        items.push_back({name, {}, {}});
}

void PanelAccessibleModel::SetValue(int item, const String& value, const TRect& bounds)
{
    Item& it = items.at(std::size_t(item));
    it.bounds = bounds;
    if (it.value == value)
        return;
    it.value = value;
    // The value is no number (NaN), and screen readers say the item's text again.
    QAccessibleValueChangeEvent event(&control, std::numeric_limits<double>::quiet_NaN());
    event.setChild(item);
    QAccessible::updateAccessibility(&event);
}

void PanelAccessibleModel::AnnounceValue(int item, const String& value, const TRect& bounds)
{
    Item& it = items.at(std::size_t(item));
    it.bounds = bounds;
    it.value = value;
    Announce(it.name + u" " + value);
}

void PanelAccessibleModel::SetFocus(int item, bool entering)
{
    focus = item;
    described = entering ? item : -1;
    // After Qt's own word that the control has the keyboard, which it sends once the control
    // has been told: the item's is the last, and the one screen readers keep.
    QMetaObject::invokeMethod(
        this,
        [this, item] {
            if (control.hasFocus() && focus == item)
                Send(control, QAccessible::Focus, item);
        },
        Qt::QueuedConnection);
}

void PanelAccessibleModel::Announce(const String& text)
{
    announcement = text;
    // The new name first, for the screen reader's copy of it; then the showing, which it says.
    Send(control, QAccessible::NameChanged, AnnouncementIndex());
    Send(control, QAccessible::ObjectShow, AnnouncementIndex());
}
