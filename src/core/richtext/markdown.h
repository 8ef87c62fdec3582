#pragma once

#include "core/richtext/delta.h"
#include "core/utils/text_caps.h"

#include <QString>
#include <optional>

namespace Markdown {
// As much as a note may hold (a note is imported from a Markdown file).
inline constexpr qsizetype kMaxMarkdownBytes = TextCaps::kDocument.made;
} // namespace Markdown

// GitHub-flavoured Markdown (tables, strike-through, task lists, bare links) rendered to HTML
// with md4c; none (with the reason) for text beyond kMaxMarkdownBytes or a failed render.
std::optional<QString> markdownToHtml(const QString& markdown, QString* error = nullptr);

// Markdown read into a document through its HTML, with every rule of htmlToDelta.
std::optional<Delta> markdownToDelta(const QString& markdown, QString* error = nullptr);

// The document as Markdown: headings, bold, italic, strike-through, inline code, links, images,
// lists (nested by "indent", task items as "- [ ]"/"- [x]"), quotes and fenced code blocks.
// Formatting Markdown cannot express (underline, colours, fonts, sizes, alignment) is left out;
// the text is kept. A document without text gives the empty text.
QString deltaToMarkdown(const Delta& delta);

// A document's title as a first-level heading ("# Title", its text kept literal and on one
// line); the empty text for a blank title.
QString markdownTitleLine(const QString& title);
