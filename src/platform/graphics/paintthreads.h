#pragma once
// Qt's raster engine splits each fill of about a hundred rows or more (a
// scroll bar's groove, a box's background) among the threads of the global
// pool and waits for them all. This program's repaints are a few lines of
// text and a scroll bar: handing those out costs far more than the fill, and
// at a channel's rate it was about a third of the window's CPU. With one
// pool thread a fill costs one hand-off; the pixels are the same.
namespace platform {

// Once QApplication exists; the program runs nothing else on the pool.
void keepPaintingOnOneHelperThread();

} // namespace platform
