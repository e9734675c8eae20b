#pragma once
// The program's own file selection box, placed inside a dialog's form: a
// directory field ("PathInp") with an up button ("DirUpButton") and a popup
// menu of the directories above ("PathMenu"), a list of subdirectories
// (shown as a backslash and the name) and of the files that match the mask
// and the caller's filter ("List"), a selection field ("SelInp") and a mask
// field ("MaskInp").  The listing itself is display-free (util/filesel.h);
// this is its Motif box.
#include <Xm/Xm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using FileSelProc = std::function<void(const std::string& fullPath)>;
// false hides a file.
using FileSelFilter = std::function<bool(const std::string& fullPath)>;

struct FileSelModel;

struct XxFileSel {
    Widget form = nullptr;  // "FileSelectorForm"
    Widget list = nullptr, pathLab = nullptr, pathInp = nullptr, selLab = nullptr, selInp = nullptr,
           maskLab = nullptr, maskInp = nullptr, pathMenu = nullptr, dirUp = nullptr, labelBox = nullptr;
    std::vector<Widget> PathButtons;  // "/" first, then one per directory down to the current one
    std::unique_ptr<FileSelModel> model;
    FileSelProc accept;  // a file was chosen (double click, Return in "SelInp")
    FileSelProc browse;  // a file was selected in the list
    FileSelFilter filter;
    XxFileSel();
    ~XxFileSel();
};

// Builds the box in the parent form at the given form positions (-1 leaves
// a side unattached), with the mask "*", on the working directory.  The
// caller then sets its procedures.  The box lives as long as its dialog: it
// is freed when its form is destroyed.
// The height of the dialogs that hold a file selection box: room for a
// dozen rows of its list.
constexpr int kFileDialogHeight = 340;

XxFileSel* XxFileSelCreate(Widget parent, int left, int top, int right, int bottom);
// Changes directory: absolute, or relative to the current one.
void XxFileSelSetPath(XxFileSel* sel, const std::string& path);
// Opens a directory a dialog has stored (an option, "." for the start
// directory): a relative one is taken from the working directory, not from
// the box's current one.
void XxFileSelSetStartPath(XxFileSel* sel, const std::string& stored);
void XxFileSelSetMask(XxFileSel* sel, const std::string& mask);
// The full path of the text in "SelInp", or of the file selected in the
// list when the field is empty; nothing when neither.
std::optional<std::string> XxFileSelGetSelection(XxFileSel* sel);
void RebuildList(XxFileSel* sel);
// The box's current directory.
const std::string& XxFileSelCurrentPath(const XxFileSel* sel);
