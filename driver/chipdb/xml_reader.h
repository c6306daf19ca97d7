// The driver's one reader of XML files (chip database, option files, message file, make-package
// settings). Elements are addressed by a path of element names below the root element; every query
// walks the path again from the root. Only reads: no file is saved through it.
#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLNode;
} // namespace tinyxml2

struct CXmlAttr {
    std::string name;
    std::string value;
};

// What a value query fills. The reader never clears it: callers clear it before each query.
struct CXmlValue {
    std::string name; // not filled by the reader
    std::string text;
    std::vector<CXmlAttr> attributes;
    int line = 0; // source line of the last node taken (0 when none)

    void Clear();
    // Value of the first attribute of that exact name, "" when there is none.
    std::string GetAttribute(const std::string &attrName) const;
};

// One element of a document with its attribute names and its child elements (comments and text
// left out), each with its source line.
struct XmlElementTree {
    std::string name;
    int line = 0;
    std::vector<std::string> attributes;
    std::vector<XmlElementTree> children;
};

// Results of CXmlReader::Load.
enum XmlLoadResult {
    XML_LOADED = 0,
    XML_NO_DOCUMENT = 1, // the document object cannot be made
    XML_NOT_LOADED = 2,  // missing, unreadable or not well-formed
    XML_NO_ROOT = 3,     // well-formed but without a root element
};

// The text with the five XML entities (&amp; &lt; &gt; &quot; &apos;) in place of their characters,
// for element text and attribute values alike.
std::string XmlEscaped(const std::string &text);

class CXmlReader {
  public:
    CXmlReader();
    // A copy shares the loaded document and copies path and walk state.
    CXmlReader(const CXmlReader &other);
    CXmlReader &operator=(const CXmlReader &other);
    ~CXmlReader();

    // Loads a file (UTF-8). A failed load keeps the document loaded before, if any, and leaves
    // "FILE:LINE: what" in ErrorText().
    int Load(const std::string &file);
    bool IsLoaded() const { return doc_ != nullptr; }
    const std::string &ErrorText() const { return error_; }
    const std::string &FileName() const { return file_; }

    void ClearPath() { path_.clear(); }
    void PushPath(const std::string &name) { path_.push_back(name); }
    void RemovePathAt(size_t i);
    bool SetPathAt(size_t i, const std::string &name);
    std::string GetPathAt(size_t i) const { return i < path_.size() ? path_[i] : std::string(); }
    size_t PathSize() const { return path_.size(); }

    // The DOM text of the last node named by the last entry; TRUE in every case, `out` unchanged
    // when nothing matches.
    bool GetText(std::string &out);
    // Text of the last node named by the last entry and the attributes of all of them.
    bool GetValue(CXmlValue &out);
    // The value (GetValue) at the path below the root; the path is empty before and after.
    CXmlValue ValueAt(std::initializer_list<const char *> path);
    // The value (GetValue) at the path below the reader's path, which stays as it was.
    CXmlValue ValueBelow(std::initializer_list<const char *> path);
    // The source line of what a value query at the path (below the root, or below the reader's
    // path) reads; for a path that reads nothing, the line of its deepest element that exists (the
    // root element's when none does), where a missing element would go. 0 without a document.
    int LineAt(std::initializer_list<const char *> path) const;
    int LineBelow(std::initializer_list<const char *> path) const;
    // Only the n-th node named by the last entry; TRUE when any node of that name exists.
    bool GetValueAt(int n, CXmlValue &out);
    // The node named by the last entry inside the n-th node named by the entry before it (the
    // depth is taken from the path).
    bool GetChildValueAt(int n, CXmlValue &out);
    // Walks entries 0 .. depth-2 and counts the nodes named by entry depth-1.
    int CountElements(int depth);
    // Walks the whole path and counts the child nodes (every kind) of the element reached; they
    // stay the current list for GetChildName.
    int CountChildren();
    // Name of the i-th node of the current list ("#comment" for a comment, "#text" for text).
    void GetChildName(int i, std::string &out) const;
    // Source line of the i-th node of the current list (0 when there is none).
    int GetChildLine(int i) const;
    // The root element and every element below it (an empty tree without a document).
    XmlElementTree Elements() const;

  private:
    const tinyxml2::XMLNode *Root() const;
    // Walks entries [0, count) from the root; returns the deepest element entered.
    const tinyxml2::XMLNode *Walk(size_t count) const;
    const tinyxml2::XMLNode *ChildAt(int i) const;

    std::shared_ptr<tinyxml2::XMLDocument> doc_;
    std::vector<std::string> path_;
    std::vector<const tinyxml2::XMLNode *> children_; // its children, after CountChildren
    std::string file_;
    std::string error_;
};

// The name a node has in paths: the element name, "#comment", "#text" or "#other".
std::string XmlNodeName(const tinyxml2::XMLNode *node);
