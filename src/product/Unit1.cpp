/*
 * Loads the window's design, adds the warp panel to it in code, and passes the button's click to
 * that panel's reset.
 */
#include "Unit1.h"

#include "ui_Unit1.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner)
    : TForm(Owner)
{
    LoadDesign<Ui::TForm1>();
    Button1 = FindComponent<TButton>("Button1");
}

void TForm1::FormCreate(TObject*)
{
    SetCaption(u"GDI+ Warp  マウス操作による領域設定");
    MyPanel = new TMyPanel(this);
    MyPanel->SetParent(this);
    // Leaves 5 pixels left, right and below, and 35 above.
    MyPanel->SetBounds(5, 35, ClientWidth() - 10, ClientHeight() - 40);
    MyPanel->SetAnchors({akLeft, akTop, akRight, akBottom});
    MyPanel->SetColor(clWhite);
    MyPanel->SetParentBackground(false);
    MyPanel->SetDoubleBuffered(true);
}

void TForm1::Button1Click(TObject*)
{
    if (MyPanel)
        MyPanel->ResetWarp();
}
