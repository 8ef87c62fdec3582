#pragma once

class QWidget;
class Registry;

// Once the user's pages show (at a start with a saved sign-in, and after every sign-in), offers
// the work the editors kept as drafts when they went unsaved (the session ended, the server
// signed the user out): the snack bar says so, and its Open opens the editor of the latest,
// which shows what was typed. Nothing is said when no draft can be opened by a location.
void offerKeptDrafts(Registry& registry, QWidget* window);
