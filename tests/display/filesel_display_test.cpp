// The file selection box in a dialog of its own, driven with the real
// pointer and keyboard: its widgets and placement, double clicks into and out
// of directories, the path menu on button 3, the up button, Return in the
// list and in the two fields (never pressing the dialog's default button),
// selection and the caller's procedures.
#include "tests/display/harness.h"

#include <Xm/List.h>
#include <Xm/TextF.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "util/filesel.h"
#include "util/filesel_x.h"
#include "util/widgets_x.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

struct Geometry {
    int x = 0, y = 0;  // on the screen
    int width = 0, height = 0;
};

// OnScreen takes the size from the widget's resources and the origin by translating the window's
// corner (0,0) to root coordinates. The widget must be realized for that to work.
Geometry OnScreen(Widget w)
{
    Geometry g;
    Dimension width = 0, height = 0;
    XtVaGetValues(w, XmNwidth, &width, XmNheight, &height, nullptr);
    Window child;
    XTranslateCoordinates(XtDisplay(w), XtWindow(w), DefaultRootWindow(XtDisplay(w)), 0, 0, &g.x, &g.y, &child);
    g.width = width;
    g.height = height;
    return g;
}

void PointerTo(int x, int y)
{
    harness::Xdotool({"mousemove", std::to_string(x), std::to_string(y)});
}

// The button is given as the text xdotool expects, "1" or "3". The pointer lands at the centre,
// for example at (150,60) for a widget at (100,50) that is 100 by 20.
void ClickMiddle(Widget w, const std::string& button = "1")
{
    Geometry g = OnScreen(w);
    PointerTo(g.x + g.width / 2, g.y + g.height / 2);
    harness::Xdotool({"click", button});
    harness::Settle();
}

bool Listed(Widget list, const std::string& text)
{
    Texts texts = harness::ListItems(list);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The list entry's row on the screen, scrolled into view.
Geometry Row(Widget list, const std::string& text)
{
    // List positions count from 1.
    Texts texts = harness::ListItems(list);
    auto it = std::find(texts.begin(), texts.end(), text);
    EXPECT_NE(it, texts.end()) << text;
    int position = static_cast<int>(it - texts.begin()) + 1;
    // XmListSetPos scrolls the entry to the top. The settle lets the list redraw before its bounds
    // are read.
    XmListSetPos(list, position);
    harness::Settle();
    Position x = 0, y = 0;
    Dimension width = 0, height = 0;
    XmListPosToBounds(list, position, &x, &y, &width, &height);
    Geometry g = OnScreen(list);
    // XmListPosToBounds gives the row's position relative to the list, so the list's screen origin
    // is added. The point lies 10 pixels into the row and halfway down it.
    return {g.x + x + 10, g.y + y + height / 2, width, height};
}

// The clicks on the row are their own: none joins a click made before.
void ClickRow(Widget list, const std::string& text, int clicks)
{
    // Waiting out the multi-click time keeps the first click from being joined to an earlier one
    // as a double click.
    harness::LetClickTimePass();
    Geometry row = Row(list, text);
    PointerTo(row.x, row.y);
    // The clicks are 80 ms apart, and the tests expect two of them to count as one double click.
    harness::Xdotool({"click", "--repeat", std::to_string(clicks), "--delay", "80", "1"});
    harness::Settle();
}

std::string FieldText(Widget field)
{
    char* text = XmTextFieldGetString(field);
    std::string s = text;
    XtFree(text);
    return s;
}

// The field is cleared before typing, and an empty text types nothing, which leaves the field
// empty. An ASSERT failure here returns only from this helper.
void TypeInto(Widget field, const std::string& text)
{
    harness::FocusWidget(field);
    XmTextFieldSetString(field, const_cast<char*>(""));
    if (!text.empty()) {
        ASSERT_EQ(harness::Xdotool({"type", text}), 0);
    }
    harness::Settle();
}

void PressReturn()
{
    ASSERT_EQ(harness::Xdotool({"key", "Return"}), 0);
    harness::Settle();
}

// DefaultPresses counts activations of the dialog's default OK button. It is reset in SetUp and
// must still be zero in TearDown after every test.
int DefaultPresses = 0;

void CountDefault(Widget, XtPointer, XtPointer)
{
    ++DefaultPresses;
}

class FileSelBox : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        harness::OpenAppWithMainForm();
        std::string base = testing::TempDir();
        // Trailing slashes are dropped so root_ compares equal with the box's path; "/tmp/"
        // becomes "/tmp".
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        std::string pattern = base + "/fileselbox-XXXXXX";
        // mkdtemp fills in the X's of pattern's buffer itself and returns it.
        root_ = mkdtemp(pattern.data());
        for (const char* name : {"a.ps", "B.ps", "c.txt", "sub/inner.ps", "Zdir/deep/x.ps"}) {
            // create_directories makes every parent of a nested name, so "Zdir/deep/x.ps" gives
            // both Zdir and Zdir/deep.
            fs::create_directories(fs::path(root_ + "/" + name).parent_path());
            std::ofstream(root_ + "/" + name) << "%!PS\n";
        }
        // The descriptor of the previous working directory lets TearDown return to it with fchdir.
        back_ = open(".", O_RDONLY | O_DIRECTORY);
        // The box starts on the working directory, so root_ must be current before the box is
        // created.
        ASSERT_EQ(chdir(root_.c_str()), 0);

        // A dialog with a default button, as the print dialog has.
        form_ = CreateShellForm("FileSelTest", 460, 420, shell_);
        OkCancelBox buttons = AddOkCancelBox(form_, CountDefault, nullptr);
        sel_ = XxFileSelCreate(form_, 1, 1, 99, 85);
        sel_->accept = [this](const std::string& full) { accepted_.push_back(full); };
        sel_->browse = [this](const std::string& full) { browsed_.push_back(full); };
        // OK is the form's default button, as in the print dialog, so a Return that escaped the
        // box would run CountDefault.
        XtVaSetValues(form_, XmNdefaultButton, buttons.ok, nullptr);
        DefaultPresses = 0;
        XtManageChild(form_);
        // The tests use the list's screen position, so SetUp waits until the list is viewable.
        ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(sel_->list); }));
        harness::Settle();
    }
    void TearDown() override
    {
        if (shell_)
            XtDestroyWidget(shell_);
        harness::Settle();
        if (back_ >= 0) {
            EXPECT_EQ(fchdir(back_), 0);
            close(back_);
        }
        std::error_code ec;
        fs::remove_all(root_, ec);
        // This check runs after every test, so every Return pressed in any test is covered.
        EXPECT_EQ(DefaultPresses, 0) << "Return in the box pressed the dialog's default button";
    }
    const std::string& Path() const { return XxFileSelCurrentPath(sel_); }

    std::string root_;
    int back_ = -1;
    Widget shell_ = nullptr, form_ = nullptr;
    XxFileSel* sel_ = nullptr;
    Texts accepted_, browsed_;
};

TEST_F(FileSelBox, WidgetsPlacementAndLabels)
{
    Widget box = harness::Find("FileSelectorForm", form_);
    ASSERT_EQ(box, sel_->form);
    struct Named {
        const char* path;
        Widget w;
    } named[] = {
        {"PathLab", sel_->pathLab},          {"PathInp", sel_->pathInp},  {"DirUpButton", sel_->dirUp},
        {"LabelBox", sel_->labelBox},        {"LabelBox.SelLab", sel_->selLab},
        {"LabelBox.MaskLab", sel_->maskLab}, {"SelInp", sel_->selInp},    {"MaskInp", sel_->maskInp},
        {"*List", sel_->list},               {"PathInp*PathMenu", sel_->pathMenu},
    };
    for (const Named& n : named)
        EXPECT_EQ(harness::Find(n.path, box), n.w) << n.path;
    EXPECT_EQ(harness::LabelText(sel_->pathLab), "Directory:");
    EXPECT_EQ(harness::LabelText(sel_->selLab), "File:");
    EXPECT_EQ(harness::LabelText(sel_->maskLab), "Mask:");

    // Started on the working directory, mask "*".
    EXPECT_EQ(Path(), root_);
    // The directory field shows only the last component of the path.
    EXPECT_EQ(FieldText(sel_->pathInp), fs::path(root_).filename().string());
    EXPECT_EQ(FieldText(sel_->maskInp), "*");
    // Directories come first with a backslash, including "." and "..", and then the files. The
    // order ignores case: in byte order "\\Zdir" would come before "\\sub" and "B.ps" before
    // "a.ps".
    EXPECT_EQ(harness::ListItems(sel_->list), (Texts{"\\.", "\\..", "\\sub", "\\Zdir", "a.ps", "B.ps", "c.txt"}));

    Geometry pathLab = OnScreen(sel_->pathLab), pathInp = OnScreen(sel_->pathInp), up = OnScreen(sel_->dirUp);
    // The list's parent is measured, so the list's frame and scroll bars count toward its height.
    Geometry list = OnScreen(XtParent(sel_->list)), labels = OnScreen(sel_->labelBox);
    Geometry selLab = OnScreen(sel_->selLab), selInp = OnScreen(sel_->selInp);
    Geometry maskLab = OnScreen(sel_->maskLab), maskInp = OnScreen(sel_->maskInp);
    // Top row: label, field, arrow, each as high as the field.
    EXPECT_LT(pathLab.x + pathLab.width, pathInp.x);
    EXPECT_LT(pathInp.x + pathInp.width, up.x);
    EXPECT_EQ(pathLab.height, pathInp.height);
    EXPECT_EQ(pathLab.y, pathInp.y);
    // The list between the directory field and the selection field.
    EXPECT_GT(list.y, pathInp.y + pathInp.height);
    EXPECT_LT(list.y + list.height, selInp.y);
    EXPECT_GT(list.height, 3 * selInp.height);
    // Bottom rows: labels in their box at the left, fields beside them,
    // each label level with its field, the mask below the selection.
    EXPECT_LE(labels.x + labels.width, selInp.x);
    EXPECT_EQ(selInp.x, maskInp.x);
    EXPECT_LT(selInp.y + selInp.height, maskInp.y);
    EXPECT_EQ(selLab.y, selInp.y);
    EXPECT_EQ(selLab.height, selInp.height);
    EXPECT_EQ(maskLab.y, maskInp.y);
    EXPECT_EQ(maskLab.height, maskInp.height);
    EXPECT_TRUE(harness::Sensitive(sel_->dirUp));
    EXPECT_FALSE(harness::Screenshot(shell_, "filesel_box").empty());
}

TEST_F(FileSelBox, DoubleClickEntersAndDotDotGoesUp)
{
    ClickRow(sel_->list, "\\sub", 2);
    ASSERT_EQ(Path(), root_ + "/sub");
    EXPECT_EQ(FieldText(sel_->pathInp), "sub");
    EXPECT_EQ(harness::ListItems(sel_->list), (Texts{"\\.", "\\..", "inner.ps"}));
    // Entering "." leaves the path where it is.
    ClickRow(sel_->list, "\\.", 2);
    EXPECT_EQ(Path(), root_ + "/sub");
    ClickRow(sel_->list, "\\..", 2);
    EXPECT_EQ(Path(), root_);
    EXPECT_TRUE(Listed(sel_->list, "\\Zdir"));
    EXPECT_TRUE(accepted_.empty());

    // A double click on a file chooses it.
    ClickRow(sel_->list, "B.ps", 2);
    EXPECT_EQ(accepted_, (Texts{root_ + "/B.ps"}));
}

TEST_F(FileSelBox, PathMenuOnButtonThreeGoesToTheRoot)
{
    // A relative path is resolved against the current path, root_.
    XxFileSelSetPath(sel_, "Zdir/deep");
    ASSERT_EQ(Path(), root_ + "/Zdir/deep");
    fs::path deep = root_ + "/Zdir/deep";
    // There is one button for each component of the path, the root included; "/t/Zdir/deep" has
    // four: "/", "t", "Zdir", "deep".
    ASSERT_EQ(sel_->PathButtons.size(), static_cast<std::size_t>(std::distance(deep.begin(), deep.end())));
    EXPECT_EQ(XtName(sel_->PathButtons.front()), std::string("/"));
    EXPECT_EQ(harness::LabelText(sel_->PathButtons.back()), "deep");

    // Button 1 is the field's own.
    ClickMiddle(sel_->pathInp, "1");
    // A button 1 click on the path field does not post the menu.
    EXPECT_FALSE(harness::Managed(sel_->pathMenu));

    // Press button 3, choose "/" and release there.
    Geometry field = OnScreen(sel_->pathInp);
    harness::LetClickTimePass();  // a press of its own on the same field
    PointerTo(field.x + field.width / 2, field.y + field.height / 2);
    // Only the press is sent, so the menu stays posted while button 3 is held and the release
    // below chooses its entry.
    harness::Xdotool({"mousedown", "3"});
    ASSERT_TRUE(harness::PumpUntil([&] { return harness::Viewable(sel_->pathMenu); }));
    // Every directory above, the current one hidden.
    for (std::size_t i = 0; i + 1 < sel_->PathButtons.size(); ++i)
        EXPECT_TRUE(harness::Managed(sel_->PathButtons[i])) << XtName(sel_->PathButtons[i]);
    // The button for the current directory is unmanaged, because going to where the box already is
    // offers nothing.
    EXPECT_FALSE(harness::Managed(sel_->PathButtons.back()));
    EXPECT_EQ(harness::LabelText(sel_->PathButtons[sel_->PathButtons.size() - 2]), "Zdir");
    EXPECT_FALSE(harness::Screenshot(sel_->pathMenu, "filesel_pathmenu").empty());
    Geometry top = OnScreen(sel_->PathButtons.front());
    PointerTo(top.x + top.width / 2, top.y + top.height / 2);
    harness::Xdotool({"mouseup", "3"});
    ASSERT_TRUE(harness::PumpUntil([&] { return Path() == "/"; })) << Path();
    EXPECT_EQ(FieldText(sel_->pathInp), "/");
    EXPECT_EQ(sel_->PathButtons.size(), 1u);
    // At "/" the list shows the top folder of the deep path as a directory entry, and ".." as
    // well.
    EXPECT_TRUE(Listed(sel_->list, "\\" + std::next(deep.begin())->string()));
    EXPECT_TRUE(Listed(sel_->list, "\\.."));
    EXPECT_FALSE(harness::Sensitive(sel_->dirUp));
    // A change of directory empties the selection field.
    EXPECT_TRUE(FieldText(sel_->selInp).empty());

    // At the root there is nothing above to offer.
    harness::LetClickTimePass();
    // At the root the menu has no entry to offer, so a full press and release leaves it unposted.
    ClickMiddle(sel_->pathInp, "3");  // its press and release handled
    EXPECT_FALSE(harness::Viewable(sel_->pathMenu));
}

TEST_F(FileSelBox, UpButtonUntilTheRoot)
{
    XxFileSelSetPath(sel_, "sub");
    // Each click of the up button removes one component, so depth - 1 clicks go from sub to "/".
    std::size_t depth = sel_->PathButtons.size();
    for (std::size_t i = 1; i < depth; ++i) {
        ASSERT_TRUE(harness::Sensitive(sel_->dirUp)) << Path();
        std::string before = Path();
        ClickMiddle(sel_->dirUp);
        ASSERT_EQ(Path(), fs::path(before).parent_path().string());
    }
    EXPECT_EQ(Path(), "/");
    EXPECT_FALSE(harness::Sensitive(sel_->dirUp));
    // ".." at the root keeps the path at "/".
    XxFileSelSetPath(sel_, "..");
    EXPECT_EQ(Path(), "/");
    // An absolute path is taken as it is, and leaving the root makes the up button sensitive
    // again.
    XxFileSelSetPath(sel_, root_);
    EXPECT_TRUE(harness::Sensitive(sel_->dirUp));
}

TEST_F(FileSelBox, ReturnInMaskField)
{
    TypeInto(sel_->maskInp, "*.ps");
    // Return applies the typed mask to the list. TearDown checks that the press did not also reach
    // the default button.
    PressReturn();
    EXPECT_EQ(harness::ListItems(sel_->list), (Texts{"\\.", "\\..", "\\sub", "\\Zdir", "a.ps", "B.ps"}));
    // "?" matches a single character, so "c.txt" matches and no .ps file does. Directories stay
    // listed whatever the mask.
    TypeInto(sel_->maskInp, "?.txt");
    PressReturn();
    EXPECT_EQ(harness::ListItems(sel_->list), (Texts{"\\.", "\\..", "\\sub", "\\Zdir", "c.txt"}));
    // The mask stays when the directory changes.
    ClickRow(sel_->list, "\\sub", 2);
    // The mask "?.txt" stays in force in sub, so inner.ps is hidden there.
    EXPECT_EQ(harness::ListItems(sel_->list), (Texts{"\\.", "\\.."}));
    // XxFileSelSetMask updates both the mask field and the list.
    XxFileSelSetMask(sel_, "*.ps");
    EXPECT_EQ(FieldText(sel_->maskInp), "*.ps");
    EXPECT_EQ(harness::ListItems(sel_->list), (Texts{"\\.", "\\..", "inner.ps"}));
    EXPECT_FALSE(harness::Screenshot(shell_, "filesel_mask").empty());
}

TEST_F(FileSelBox, ReturnInSelectionField)
{
    // A relative name is joined to the current path even when no such file exists. An absolute
    // name is taken as typed.
    TypeInto(sel_->selInp, "new.ps");
    PressReturn();
    TypeInto(sel_->selInp, "/etc/hosts");
    PressReturn();
    TypeInto(sel_->selInp, "sub/inner.ps");
    PressReturn();
    // An empty field chooses nothing.
    TypeInto(sel_->selInp, "");
    PressReturn();
    // The empty field of the last Return added nothing, so only three paths were accepted.
    EXPECT_EQ(accepted_, (Texts{root_ + "/new.ps", "/etc/hosts", root_ + "/sub/inner.ps"}));
}

TEST_F(FileSelBox, ReturnInListEntersDirectoriesAndChoosesFiles)
{
    ClickRow(sel_->list, "\\Zdir", 1);
    // The single click only selects an entry, and Return with the list focused acts on that
    // selected entry.
    harness::FocusWidget(sel_->list);
    PressReturn();
    ASSERT_EQ(Path(), root_ + "/Zdir");
    ClickRow(sel_->list, "\\deep", 1);
    PressReturn();
    ASSERT_EQ(Path(), root_ + "/Zdir/deep");
    ClickRow(sel_->list, "x.ps", 1);
    PressReturn();
    EXPECT_EQ(accepted_, (Texts{root_ + "/Zdir/deep/x.ps"}));
}

TEST_F(FileSelBox, SelectionBrowseAndFilter)
{
    // Nothing is chosen at the start, so the selection is empty.
    EXPECT_FALSE(XxFileSelGetSelection(sel_));
    // A directory selected is no selection.
    ClickRow(sel_->list, "\\sub", 1);
    EXPECT_FALSE(XxFileSelGetSelection(sel_));
    EXPECT_TRUE(browsed_.empty());

    ClickRow(sel_->list, "a.ps", 1);
    // A single click on a file reports it through browse and copies its name into the selection
    // field.
    EXPECT_EQ(browsed_, (Texts{root_ + "/a.ps"}));
    EXPECT_EQ(FieldText(sel_->selInp), "a.ps");
    EXPECT_EQ(XxFileSelGetSelection(sel_), root_ + "/a.ps");
    XmTextFieldSetString(sel_->selInp, const_cast<char*>(""));
    // An emptied selection field still leaves the list's selection as the result.
    EXPECT_EQ(XxFileSelGetSelection(sel_), root_ + "/a.ps");
    XmTextFieldSetString(sel_->selInp, const_cast<char*>("other"));
    // Text in the selection field takes priority over the list and is joined to the current path.
    EXPECT_EQ(XxFileSelGetSelection(sel_), root_ + "/other");
    XxFileSelSetPath(sel_, "sub");
    // A change of directory clears both the selection field and the list's selection.
    EXPECT_TRUE(FieldText(sel_->selInp).empty());
    EXPECT_FALSE(XxFileSelGetSelection(sel_));

    // The filter hides files, never directories.
    XxFileSelSetPath(sel_, "..");
    XxFileSelSetMask(sel_, "*.ps");
    // This filter refuses every file, but directories and the "." and ".." entries stay listed.
    sel_->filter = [](const std::string&) { return false; };
    // RebuildList applies the new filter to the list.
    RebuildList(sel_);
    EXPECT_EQ(harness::ListItems(sel_->list), (Texts{"\\.", "\\..", "\\sub", "\\Zdir"}));
    // Only full paths that contain "/B" pass; with the mask "*.ps" this leaves B.ps.
    sel_->filter = [](const std::string& full) { return full.find("/B") != std::string::npos; };
    RebuildList(sel_);
    EXPECT_EQ(harness::ListItems(sel_->list), (Texts{"\\.", "\\..", "\\sub", "\\Zdir", "B.ps"}));
}

TEST_F(FileSelBox, StoredDirectoryFromTheWorkingDirectory)
{
    // Moving to "/" first makes the next check meaningful: a start path resolved against the
    // current path would give "/sub".
    XxFileSelSetPath(sel_, "/");
    // The start path is resolved against the working directory, root_, not against the box's
    // current path, so setting it twice gives the same result.
    XxFileSelSetStartPath(sel_, "sub");
    EXPECT_EQ(Path(), root_ + "/sub");
    // Again: still from the working directory, not one deeper.
    XxFileSelSetStartPath(sel_, "sub");
    EXPECT_EQ(Path(), root_ + "/sub");
    XxFileSelSetStartPath(sel_, ".");
    EXPECT_EQ(Path(), root_);
    // A directory that is gone: an empty list, the box still works.
    XxFileSelSetPath(sel_, "/no/such/dir");
    EXPECT_TRUE(harness::ListItems(sel_->list).empty());
    EXPECT_EQ(FieldText(sel_->pathInp), "dir");
    // The up button goes to the parent by the path's text alone, so it works even though the
    // directory is missing.
    ClickMiddle(sel_->dirUp);
    EXPECT_EQ(Path(), "/no/such");
}

}  // namespace
