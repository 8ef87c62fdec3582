#pragma once

#include <QString>
#include <libxml/tree.h>

// The texts of an element that libxml2's HTML parser made, as the HTML readers look at them.
namespace XmlNodeText {
// The element's name in lower case.
QString name(const xmlNode* node);
// The attribute's value; empty when the element has no such attribute.
QString attribute(const xmlNode* node, const char* name);
} // namespace XmlNodeText
