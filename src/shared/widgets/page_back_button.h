#pragma once

class QWidget;
class RoundBackButton;

// The round back button of a page's own header (a child of header), named "Back" for screen
// readers and tooltips in the interface language; a click leaves the page as
// EditorSupport::navigateBack does (back to the page below, else to the workspace list).
RoundBackButton* makePageBackButton(QWidget* page, QWidget* header);
