#pragma once

#include <string>

// Saved window positions (section [Fensterpositionen] of the shared settings file) and grid layouts
// (section [GridLayouts], carried through unchanged). Both lists live in memory, held by the
// settings store (settings/SettingsStore.h), from LoadLayoutLists, right after the main window
// opened the store, to SaveLayoutLists when it is destroyed; meanwhile the store may be closed and
// windows restore and record their places at any time.
//
// A position entry is keyed by the window's form name (fmMain, fmLogView, fmConfig, fmBackup,
// fmRestore) and holds decimal integers separated by ",": left and top, or left, top, width and
// height.

// The sizes a window is placed within, in pixels: the primary screen and the whole desktop (all
// monitors together).
struct ScreenSizes
{
    int screenWidth = 0;
    int screenHeight = 0;
    int desktopWidth = 0;
    int desktopHeight = 0;
};

// A window as placement sees it. The gui adapts its widgets (WidgetPlacement); suites use plain
// values.
class PlaceableWindow
{
public:
    virtual ~PlaceableWindow() = default;

    virtual std::string FormName() const = 0;
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Dialogs have a fixed border and keep their size whatever an entry holds.
    virtual bool HasResizableBorder() const = 0;
    virtual void SetLeft(int left) = 0;
    virtual void SetTop(int top) = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    // The sizes the window is placed within.
    virtual ScreenSizes Screens() const = 0;
};

// Fills both lists from the shared settings file as it stands on disk; needs the store to be open.
// A file that cannot be read leaves the lists as they are.
void LoadLayoutLists();
// Writes both lists into the open shared settings file and drops them. Position entries of windows
// not shown in this run stay; grid layouts with an empty value are dropped.
void SaveLayoutLists();
// Places the window from its entry, or centres it on the primary screen when it has none (a
// resizable window larger than the screen made to fit it first, none beyond its left or top edge).
// Does nothing while the lists do not exist.
void RestoreWindowPosition(PlaceableWindow &window);
// Records "left,top" under the window's form name (while the lists exist).
void SaveWindowPosition(const PlaceableWindow &window);
// Records "left,top,width,height" under the window's form name (while the lists exist).
void SaveWindowBounds(const PlaceableWindow &window);

// Drops both lists without writing them (the store's start-up and end steps).
void DropLayoutLists();
