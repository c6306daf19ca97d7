/*
 * Loads an XML file into a tinyxml2 document and answers queries about its nodes by their names.
 * Load has to succeed first; until then the queries find nothing. For a path query, Walk enters
 * the first matching child for each leading entry, and the query then searches the children of the
 * node it reached for the last name. CountChildren works differently: it stores the child list in
 * children_, which the calls by index read afterwards. Those are raw pointers into the document
 * that doc_ keeps alive.
 */
#include "chipdb/xml_reader.h"

#include <tinyxml2.h>

#include <cctype>

#include "chipdb/file_utils.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

void CXmlValue::Clear() {
    text.clear();
    attributes.clear();
    line = 0;
}

// An attribute that is present but empty and one that is missing both give "". A caller that must
// tell them apart has to look through attributes itself.
std::string CXmlValue::GetAttribute(const std::string &attrName) const {
    for (const CXmlAttr &a : attributes)
        if (a.name == attrName) return a.value;
    return std::string();
}

// Value() of a comment or text node is its content, so those kinds get fixed names instead. An XML
// element name cannot begin with '#', so these names never clash with an element.
std::string XmlNodeName(const XMLNode *node) {
    if (node->ToElement()) return node->Value();
    if (node->ToComment()) return "#comment";
    if (node->ToText()) return "#text";
    return "#other";
}

// The character data of a node and its descendants, in document order.
static void AppendText(const XMLNode *node, std::string &out) {
    // A text node ends the recursion. An element holding "x", a child element with "y", then "z"
    // gives "xyz"; a comment adds nothing, since it is neither text nor has children.
    if (const tinyxml2::XMLText *t = node->ToText()) {
        out += t->Value();
        return;
    }
    for (const XMLNode *c = node->FirstChild(); c; c = c->NextSibling()) AppendText(c, out);
}

static std::string NodeText(const XMLNode *node) {
    std::string out;
    AppendText(node, out);
    return out;
}

// Appends without clearing, so the attributes of several nodes pile up in document order. If two
// nodes of one name carry id 1 and id 2, GetValue returns the text of the second, but
// GetAttribute("id") finds 1.
static void AppendAttributes(const XMLNode *node, CXmlValue &out) {
    if (const XMLElement *e = node->ToElement())
        for (const tinyxml2::XMLAttribute *a = e->FirstAttribute(); a; a = a->Next())
            out.attributes.push_back({a->Name(), a->Value()});
}

CXmlReader::CXmlReader() = default;
// Copying member by member is enough: the copy holds its own share of the document, so its
// children_ pointers stay valid even after the other reader loads another file.
CXmlReader::CXmlReader(const CXmlReader &other) = default;
CXmlReader &CXmlReader::operator=(const CXmlReader &other) = default;
CXmlReader::~CXmlReader() = default;

// "XML_ERROR_MISMATCHED_ELEMENT" -> "mismatched element".
static std::string ErrorWords(tinyxml2::XMLError id) {
    std::string name = XMLDocument::ErrorIDToName(id);
    const std::string prefix = "XML_ERROR_";
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    // std::tolower is undefined for negative values, hence the cast to unsigned char first.
    for (char &c : name) c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

int CXmlReader::Load(const std::string &file) {
    std::string text, reason;
    if (!platform::ReadWholeFileUpTo(file, kReadFileMaxBytes, text, reason)) {
        error_ = file + ":0: " + reason;
        return XML_NOT_LOADED;
    }
    // Parsed into a new document, so that a failure below leaves doc_, file_ and the node pointers
    // of the earlier load as they were.
    auto doc = std::make_shared<XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLError err = doc->Parse(text.data(), text.size());
    if (err == tinyxml2::XML_ERROR_EMPTY_DOCUMENT) {
        error_ = file + ":1: no root element";
        return XML_NO_ROOT;
    }
    if (err != tinyxml2::XML_SUCCESS) {
        error_ = file + ":" + std::to_string(doc->ErrorLineNum()) + ": not well-formed XML (" + ErrorWords(err) + ")";
        return XML_NOT_LOADED;
    }
    // A file with only a declaration or comments parses without an error yet has no root, so the
    // empty-document test above does not cover it.
    if (!doc->RootElement()) {
        error_ = file + ":1: no root element";
        return XML_NO_ROOT;
    }
    doc_ = std::move(doc);
    file_ = file;
    error_.clear();
    // These pointers belong to the document just replaced. The path is kept and applies to the new
    // document.
    children_.clear();
    return XML_LOADED;
}

// Works in one pass over the input, so the ampersand of an inserted entity is not escaped again.
// Text that already holds "&lt;" becomes "&amp;lt;", so escape a text once only.
std::string XmlEscaped(const std::string &text) {
    std::string out;
    for (char c : text) switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    return out;
}

CXmlValue CXmlReader::ValueAt(std::initializer_list<const char *> path) {
    ClearPath();
    CXmlValue v = ValueBelow(path);
    ClearPath();
    return v;
}

CXmlValue CXmlReader::ValueBelow(std::initializer_list<const char *> path) {
    const size_t depth = path_.size();
    for (const char *name : path) path_.emplace_back(name);
    CXmlValue v;
    GetValue(v);
    path_.resize(depth);
    return v;
}

int CXmlReader::LineAt(std::initializer_list<const char *> path) const {
    CXmlReader fromRoot(*this);
    fromRoot.ClearPath();
    return fromRoot.LineBelow(path);
}

// Works on a copy, so the caller's path stays untouched in a const method. When GetValue finds
// nothing, the fallback relies on Walk stopping at the deepest element it could enter.
int CXmlReader::LineBelow(std::initializer_list<const char *> path) const {
    CXmlReader at(*this);
    for (const char *name : path) at.PushPath(name);
    CXmlValue v;
    if (at.GetValue(v)) return v.line;
    const XMLNode *deepest = at.Walk(at.PathSize());
    return deepest ? deepest->GetLineNum() : 0;
}

void CXmlReader::RemovePathAt(size_t i) {
    if (i < path_.size()) path_.erase(path_.begin() + static_cast<long>(i));
}

bool CXmlReader::SetPathAt(size_t i, const std::string &name) {
    if (i >= path_.size()) return false;
    path_[i] = name;
    return true;
}

const XMLNode *CXmlReader::Root() const { return doc_ ? doc_->RootElement() : nullptr; }

// A missing entry ends the walk early and is not reported: with entries A, B and no B inside A,
// the result is A. Null comes back only when there is no root. With count 0 the result is the root
// itself.
const XMLNode *CXmlReader::Walk(size_t count) const {
    const XMLNode *parent = Root();
    if (!parent) return nullptr;
    for (size_t i = 0; i < count && i < path_.size(); ++i) {
        const XMLNode *found = nullptr;
        for (const XMLNode *c = parent->FirstChild(); c; c = c->NextSibling())
            if (XmlNodeName(c) == path_[i]) {
                found = c;
                break;
            }
        if (!found) break;
        parent = found;
    }
    return parent;
}

bool CXmlReader::GetText(std::string &out) {
    if (path_.empty()) return true;
    const XMLNode *parent = Walk(path_.size() - 1);
    if (!parent) return true;
    for (const XMLNode *c = parent->FirstChild(); c; c = c->NextSibling())
        if (XmlNodeName(c) == path_.back()) out = NodeText(c);
    return true;
}

bool CXmlReader::GetValue(CXmlValue &out) {
    if (path_.empty()) return false;
    const XMLNode *parent = Walk(path_.size() - 1);
    if (!parent) return false;
    bool any = false;
    for (const XMLNode *c = parent->FirstChild(); c; c = c->NextSibling()) {
        if (XmlNodeName(c) != path_.back()) continue;
        any = true;
        out.text = NodeText(c);
        out.line = c->GetLineNum();
        AppendAttributes(c, out);
    }
    return any;
}

bool CXmlReader::GetValueAt(int n, CXmlValue &out) {
    if (path_.empty()) return false;
    const XMLNode *parent = Walk(path_.size() - 1);
    if (!parent) return false;
    bool any = false;
    int index = 0;
    for (const XMLNode *c = parent->FirstChild(); c; c = c->NextSibling()) {
        if (XmlNodeName(c) != path_.back()) continue;
        any = true;
        // Counting goes on past the n-th match and n starts at 0. With two matches and n = 2 the
        // result is true while `out` stays unchanged, so true does not mean that `out` was filled.
        if (index++ != n) continue;
        out.text = NodeText(c);
        out.line = c->GetLineNum();
        AppendAttributes(c, out);
    }
    return any;
}

bool CXmlReader::GetChildValueAt(int n, CXmlValue &out) {
    if (path_.size() < 2) return false;
    const XMLNode *parent = Walk(path_.size() - 2);
    if (!parent) return false;
    const std::string &outerName = path_[path_.size() - 2];
    int index = 0;
    for (const XMLNode *c = parent->FirstChild(); c; c = c->NextSibling()) {
        // The name test comes first, so index advances only on nodes named outerName. Once the
        // n-th is found the answer depends on it alone; later siblings are not tried.
        if (XmlNodeName(c) != outerName || index++ != n) continue;
        bool any = false;
        for (const XMLNode *g = c->FirstChild(); g; g = g->NextSibling()) {
            if (XmlNodeName(g) != path_.back()) continue;
            any = true;
            out.text = NodeText(g);
            out.line = g->GetLineNum();
            AppendAttributes(g, out);
        }
        return any;
    }
    return false;
}

int CXmlReader::CountElements(int depth) {
    // depth counts from 1. Testing for values below 1 first keeps a negative depth from turning
    // into a huge size_t.
    if (depth < 1 || static_cast<size_t>(depth) > path_.size()) return 0;
    const XMLNode *parent = Walk(static_cast<size_t>(depth) - 1);
    if (!parent) return 0;
    int count = 0;
    for (const XMLNode *c = parent->FirstChild(); c; c = c->NextSibling())
        if (XmlNodeName(c) == path_[static_cast<size_t>(depth) - 1]) ++count;
    return count;
}

int CXmlReader::CountChildren() {
    if (path_.empty() || !Root()) return 0;
    // The whole path must be found: walk it entry by entry.
    const XMLNode *parent = Root();
    // Walk cannot serve here, because it returns the last element reached even when an entry is
    // missing, and the children of the wrong element would be counted.
    for (const std::string &entry : path_) {
        const XMLNode *found = nullptr;
        for (const XMLNode *c = parent->FirstChild(); c; c = c->NextSibling())
            if (XmlNodeName(c) == entry) {
                found = c;
                break;
            }
        if (!found) return 0;
        parent = found;
    }
    children_.clear();
    for (const XMLNode *c = parent->FirstChild(); c; c = c->NextSibling()) children_.push_back(c);
    return static_cast<int>(children_.size());
}

const XMLNode *CXmlReader::ChildAt(int i) const {
    return i >= 0 && static_cast<size_t>(i) < children_.size() ? children_[static_cast<size_t>(i)] : nullptr;
}

void CXmlReader::GetChildName(int i, std::string &out) const {
    if (const XMLNode *c = ChildAt(i)) out = XmlNodeName(c);
}

int CXmlReader::GetChildLine(int i) const {
    const XMLNode *c = ChildAt(i);
    return c ? c->GetLineNum() : 0;
}

static XmlElementTree ElementTree(const XMLElement *e) {
    XmlElementTree tree;
    tree.name = e->Name();
    tree.line = e->GetLineNum();
    for (const tinyxml2::XMLAttribute *a = e->FirstAttribute(); a; a = a->Next()) tree.attributes.push_back(a->Name());
    for (const XMLElement *c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        tree.children.push_back(ElementTree(c));
    return tree;
}

XmlElementTree CXmlReader::Elements() const {
    const XMLNode *root = Root();
    return root && root->ToElement() ? ElementTree(root->ToElement()) : XmlElementTree();
}
