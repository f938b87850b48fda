// What assistive tools find of a panel (Panel.h): the panel, its accessible items as spin
// boxes among which the keyboard moves, and a notification that carries what the panel
// announces. Private to the class library.
#pragma once

class TPanel;

// Makes Qt build the panel's accessible interface with its items; once for the program.
void InstallPanelAccessibility();

// Assistive tools' events for what changed on `panel`.
void NotifyItemFocused(TPanel& panel, int item);
void NotifyItemValueChanged(TPanel& panel, int item);
void NotifyAnnouncement(TPanel& panel);
