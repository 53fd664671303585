// The window classes that forms can name by type. A new control adds one line here.
#include "CPanelMgr.h"
#include "WndClassFactory.h"
#include "WndScrollMgr.h"
#include "XButton.h"
#include "XChat.h"
#include "XCheckBox.h"
#include "XComboBox.h"
#include "XControl.h"
#include "XEdit.h"
#include "XEngineButton.h"
#include "XHtmlControl.h"
#include "XItemViewBox.h"
#include "XLabel.h"
#include "XLineEdit.h"
#include "XListBox.h"
#include "XMainWnd.h"
#include "XMoneyEdit.h"
#include "XPicViewer.h"
#include "XProgressBar.h"
#include "XScrollBar.h"
#include "XSlideBar.h"
#include "XStaticBitmap.h"
#include "XTree.h"

// Runs inside the factory's constructor, so it must work through the reference it is given:
// calling WndClassFactory::GetInstance() from here would re-enter the initialisation of its static
// object. Names are matched without letter case and the first registration wins, so a later line
// for "Button" would be ignored because "button" is already there.
void RegisterWindowClasses(WndClassFactory& factory) {
    // Needs its own maker because it passes the script class on to the window; the template form
    // ignores that argument and default-constructs its type. The form starts with an empty script
    // object.
    factory.Register("window", [](const std::string& scriptClass) {
        return XWindowPtr(new XMainWnd(scriptClass, PyObjectPtr()));
    });
    factory.Register<XControl>("control");
    factory.Register<XButton>("button");
    factory.Register<WButton>("wbutton");
    factory.Register<XScrollBar>("scrollbar");
    factory.Register<XFlipPage>("FlipPage");
    factory.Register<XPanel>("Panel");
    factory.Register<WndScrollMgr>("scrollMgr");
    factory.Register<XEngineButton>("XEngineButton");
    // Two type names may share one class: "listbox" and "listboxex" make the same control, as do
    // "itemviewbox" and "ChPythonButton" below.
    factory.Register<XListBox>("listbox");
    factory.Register<XListBox>("listboxex");
    factory.Register<XItemViewBox>("itemviewbox");
    factory.Register<XItemViewBox>("ChPythonButton");
    factory.Register<XProgressBar>("ProgressBar");
    factory.Register<XTree>("xtree");
    factory.Register<XLabel>("label");
    factory.Register<CScrollLabelOL>("ScrollLabelOL");
    factory.Register<XLinkText>("linktext");
    factory.Register<XCheckBox>("checkbox");
    factory.Register<XRadio>("radio");
    factory.Register<XSlideBar>("slidebar");
    factory.Register<XMoneyEdit>("MoneyEdit");
    factory.Register<XStaticBitmap>("staticbitmap");
    factory.Register<XPicViewer>("picviewer");
    factory.Register<XHtmlControl>("html");
    factory.Register<XChat>("chat");
    factory.Register<XLineEdit>("chatedit");
    factory.Register<XEdit>("edit");
    factory.Register<CPanelEdit>("PanelEdit");
    factory.Register<CPanelMgr>("PanelMgr");
    factory.Register<XComboBox>("ComboBox");
    factory.Register<XComboLabel>("ComboLabel");
    factory.Register<XLabelEditCombo>("LabelEditCombo");
}
