#pragma once

class QWidget;

// The first frame of a large window writes every page of its backing store, and each page's
// first write is a page fault: on a virtual machine that is tens of milliseconds of the UI
// thread. This makes the store at the window's size now and has a worker fault its pages in
// while the UI thread goes on; the content is not touched. Nothing happens where the platform
// does not say where the store's memory is.
void prefaultBackingStoreMeanwhile(QWidget* window);
