// The firmware upload dialog driven as a user does, with the real pointer
// and keyboard: its widgets by name, a click on a list entry, text typed
// into a field, and the label's text with all its lines.
#pragma once

#include "tests/display/harness.h"
#include "tests/display/filesel_driver.h"

#include <Xm/List.h>
#include <Xm/TextF.h>

#include <algorithm>
#include <string>
#include <vector>


namespace uploaddriver {

inline Widget Form()
{
    return harness::DialogForm("UploadDialog");
}

inline Widget Child(const char* name)
{
    return harness::Find(name, harness::DialogForm("UploadDialog"));
}

// Clicks the list entry with that text (scrolled into view) clicks times.
inline void ClickEntry(const std::string& text, int clicks)
{
    Widget list = fileseldriver::Part(Form(), "List");
    std::vector<std::string> texts = harness::ListItems(list);
    auto it = std::find(texts.begin(), texts.end(), text);
    ASSERT_NE(it, texts.end()) << text;
    int position = static_cast<int>(it - texts.begin()) + 1;
    XmListSetPos(list, position);
    harness::Settle();
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
    XmListPosToBounds(list, position, &x, &y, &width, &height);
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(XtDisplay(list), XtWindow(list), DefaultRootWindow(XtDisplay(list)), x + 10,
                          y + height / 2, &rootX, &rootY, &child);
    harness::Xdotool({"mousemove", std::to_string(rootX), std::to_string(rootY)});
    harness::LetClickTimePass();  // not the second click of the last one
    harness::Xdotool({"click", "--repeat", std::to_string(clicks), "--delay", "80", "1"});
    harness::Settle();
}

// Replaces the field's text by typing.
inline void Type(Widget field, const std::string& text)
{
    harness::FocusWidget(field);
    XmTextFieldSetString(field, const_cast<char*>(""));
    ASSERT_EQ(harness::Xdotool({"type", "--delay", "20", text}), 0);
    harness::Settle();
}

inline std::string FieldText(Widget field)
{
    char* text = XmTextFieldGetString(field);
    std::string s = text ? text : "";
    XtFree(text);
    return s;
}

// Every line of a label's text, joined by '\n'.
inline std::string LabelLines(Widget label)
{
    XmString s = nullptr;
    XtVaGetValues(label, XmNlabelString, &s, nullptr);
    std::string text;
    if (s) {
        XmStringContext context;
        if (XmStringInitContext(&context, s)) {
            char* segment = nullptr;
            XmStringCharSet charset = nullptr;
            XmStringDirection direction;
            Boolean separator = False;
            while (XmStringGetNextSegment(context, &segment, &charset, &direction, &separator)) {
                text += segment;
                if (separator)
                    text += '\n';
                XtFree(segment);
                XtFree(charset);
            }
            XmStringFreeContext(context);
        }
        XmStringFree(s);
    }
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

}  // namespace uploaddriver
