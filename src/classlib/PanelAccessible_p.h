// What assistive tools find of a panel: the panel, its accessible items as spin boxes among
// which the keyboard moves, and a notification that carries what the panel announces, all
// read from the panel's accessible model (PanelAccessibleModel_p.h). Private to the class
// library.
#pragma once

// Makes Qt build the accessible interface of every control that has a model; once for the
// program.
void InstallPanelAccessibility();
