#pragma once

#include "core/richtext/delta.h"

#include <QString>
#include <optional>

// The HTML body of a document: paragraphs, headings, lists (nested by "indent", checklists as
// data-checked items), quotes, code blocks and inline formatting. Every text and attribute value
// is escaped; links keep only http, https and mailto; colours and font names are checked before
// they reach a style. An empty line is "<p><br/></p>"; a document without operations gives the empty text.
// The same document always gives the same text. Files for people to read draw the box of each checklist item:
// as a disabled check box, or as a ballot-box mark for renderers without form controls; either way in a
// "checklist" list.
enum class ChecklistBoxes { None, Inputs, Marks };
// How alignment, direction, pictures and quotes look: as "ql-align-*" / "ql-direction-*" classes
// that the page's own style sheet draws (the exported files), or as style attributes that any
// page shows without a style sheet (pictures kept within the width, quotes with a grey bar).
enum class HtmlLook { Classes, InlineStyles };
QString deltaToHtml(const Delta& delta, ChecklistBoxes boxes = ChecklistBoxes::None,
                    HtmlLook look = HtmlLook::Classes);

// The HTML body of a stored note's delta_json text (what the server keeps for a note, which other
// clients show as it is, so written with inline styles); none when the text is not a readable
// document.
std::optional<QString> deltaJsonToHtml(const QString& deltaJson);

// Text escaped for HTML content and attribute values (& < > " ').
QString escapeHtml(const QString& text);
