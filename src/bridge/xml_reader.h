#pragma once

#include <QString>
#include <pugixml.hpp>
#include <string_view>

// The XML documents of the movie's requests, read in time linear in their length. pugixml
// parses; what it leaves to its user of XML's well-formedness (references, one root element,
// the declaration's place, repeated attributes, characters XML does not allow) is checked
// here, so that a document a strict reader refuses is refused here too. Only the spelling of
// names is left as pugixml takes it: no command is named otherwise than plainly.
namespace bridge {

/// Bounds on one document.
struct XmlLimits {
  int depth;       // elements inside each other, the root element counting as one
  int attributes;  // attributes in the whole document
};

/// What reading a document gave.
enum class XmlRead { Ok, Malformed, TooDeep, TooManyAttributes };

/// A document read from text. The values of its nodes are still as written: XmlValue() decodes
/// them.
class XmlDocument {
 public:
  XmlRead Read(const QString& text, const XmlLimits& limits);
  const pugi::xml_document& dom() const { return m_dom; }

 private:
  XmlRead Check(std::string_view text, const XmlLimits& limits) const;

  pugi::xml_document m_dom;
};

/// The value of a text node or an attribute of a document that was read, references decoded.
QString XmlValue(const char* written);

/// A name, or the text of a CDATA section, as it stands.
QString XmlString(std::string_view utf8);

}  // namespace bridge
