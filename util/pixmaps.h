#pragma once
// The built-in pictures by number: the data side, which needs no display
// (printing and the help viewer read the raw data; pixmaps_x.h turns them
// into server pixmaps).

enum ePixmap : int {
    ePixmap_SymNew = 0,
    ePixmap_SymSearch,
    ePixmap_SymDelete,
    ePixmap_SymDeleteOff,
    ePixmap_SymCheck,
    ePixmap_SymCheckOff,
    ePixmap_SymCheckAll,
    ePixmap_SymConfig,
    ePixmap_SymConfigOff,
    ePixmap_SymAssist,
    ePixmap_SymAssistOff,
    ePixmap_SymMonitor,
    ePixmap_SymMonitorOff,
    ePixmap_SymSaveConf,
    ePixmap_SymSaveConfOff,
    ePixmap_SymLoadConf,
    ePixmap_SymLoadConfOff,
    ePixmap_SymUpload,
    ePixmap_SymUploadOff,
    ePixmap_SymOptions,
    ePixmap_SymHelp,
    ePixmap_Error,         // 21
    ePixmap_Warning,
    ePixmap_Logo,
    ePixmap_SmallLogo,
    ePixmap_WizardImage,
    ePixmap_AboutLogo,
    ePixmap_PrintLogo,
    ePixmap_HelpOneStep,   // 28
    ePixmap_HelpBullet,
    ePixmap_HelpOther,
    ePixmap_Password,      // 31
    ePixmap_Clock,
    ePixmap_Question,
    ePixmap_Extras,        // 34
    ePixmap_NewDevice,
    ePixmap_Connection,
    ePixmap_Search,
    ePixmap_Level,
    ePixmap_Info,          // 39
    ePixmap_TreeExpanded,  // 40
    ePixmap_TreeCollapsed,
    ePixmap_Wait = 42,          // 24 frames: 42-65
    ePixmap_Upload = 66,        // 2 frames: 66-67
    ePixmap_Transfer = 68,      // 16 frames: 68-83
    ePixmap_SmallDevice = 84,   // icon kinds 0-6: 84-90 (91-97 unused)
    ePixmap_LargeDevice = 98,   // icon kinds 0-6: 98-104 (105-111 unused)
    ePixmap_TableButton = 112,  // 8 buttons: 112-119
    ePixmap_Count = 120
};

constexpr int kWaitFrames = 24;
constexpr int kUploadFrames = 2;
constexpr int kTransferFrames = 16;

// The XBM bits of picture n with its size, or nullptr (size left alone) for
// an XPM picture or an unused number.
unsigned char* GetBitmapData(int n, int& width, int& height);

// The XPM lines of picture n, or nullptr.
const char* const* GetXpmData(int n);

// The insensitive symbol bar pictures (3, 5, 8, 10, 12, 14, 16, 18) get a
// grey dot stipple XORed into their first 20 rows.  Done once: later calls
// change nothing.  Returns whether this call did it.
bool StippleInsensitivePictures();
constexpr int kInsensitivePictures[] = {3, 5, 8, 10, 12, 14, 16, 18};

// Stops the program for a picture number outside 0..ePixmap_Count-1.
void CheckPictureNumber(int n);
