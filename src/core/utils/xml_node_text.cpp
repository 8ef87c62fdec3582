/*
 * Copies libxml2's UTF-8 names and attribute values into QStrings.
 */
#include "core/utils/xml_node_text.h"

namespace XmlNodeText {

QString name(const xmlNode* node) {
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name)).toLower();
}

QString attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return QString();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    // xmlGetProp() hands over a string the caller must free; `text` already holds its own copy.
    xmlFree(value);
    return text;
}

} // namespace XmlNodeText
