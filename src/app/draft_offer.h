#pragma once

class QWidget;
class Registry;

// Once the user's pages show (at a start with a saved sign-in, and after every sign-in), offers
// the work the editors kept as drafts when they went unsaved (the session ended, the server
// signed the user out): a bar along the bottom of the window says so, and its Open opens the
// editor of the latest, which shows what was typed. A draft whose record was deleted meanwhile
// becomes the draft of a new record first, and the bar says so, once. The bar stays until the
// user opens the draft or closes the bar (Close, or Escape in it); it follows the page in the
// Tab order, and a screen reader reads it as it comes. Nothing is said when no kept draft can be
// opened.
void offerKeptDrafts(Registry& registry, QWidget* window);
