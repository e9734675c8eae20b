#pragma once
// The help viewer's widgets by name, for the tests that drive it: the topic
// window's form "TextDialog_Form" and its labels' container "TextContainer",
// the help dialog's form "HelpDialog_Form" and the page its notebook shows.  Each is
// nullptr (page 0) while it is not there.
#include <Xm/Notebook.h>

#include "tests/display/harness.h"

inline Widget HelpTextForm()
{
    return harness::DialogForm("TextDialog");
}

inline Widget HelpTextContainer()
{
    Widget form = HelpTextForm();
    return form ? XtNameToWidget(form, "*TextContainer") : nullptr;
}

inline Widget HelpDialogForm()
{
    return harness::DialogForm("HelpDialog");
}

// 1 contents, 2 index, 3 search.
inline int HelpDialogPage()
{
    Widget form = HelpDialogForm();
    Widget notebook = form ? XtNameToWidget(form, "ButtonBox") : nullptr;
    int page = 0;
    if (notebook)
        XtVaGetValues(notebook, XmNcurrentPageNumber, &page, nullptr);
    return page;
}
