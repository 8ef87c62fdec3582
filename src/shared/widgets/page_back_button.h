#pragma once

class QLabel;
class QToolButton;
class QWidget;
class RoundBackButton;

// The round back button of a page's own header (a child of header), named "Back" for screen
// readers and tooltips in the interface language; a click leaves the page as
// EditorSupport::navigateBack does (back to the page below, else to the workspace list).
RoundBackButton* makePageBackButton(QWidget* page, QWidget* header);
// Lays out a reading page's own header: that back button, `title` taking the room left and
// `action` (flat, with a pointing hand) at the end.
void layOutPageHeader(QWidget* page, QWidget* header, QLabel* title, QToolButton* action);
