// Every name the code reaches content by resolves to real content.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/content/Content.h"
#include "engine/core/SceneObject.h"
#include "Scripts/Catalogue.h"

namespace {

using Json = nlohmann::json;
using Catalogue::Kind;

// What the content files use: names, tags, layers, and every string value.
struct ContentNames {
  // A string value under one of the keys "name", "tag", "layer" or "type" goes into that set and
  // also into strings, which takes values found under other keys too.
  std::set<std::string> names, tags, layers, types, strings;
  // Paths of files that failed to parse; they still count in files.
  std::vector<std::string> unreadable;
  int files = 0;   // JSON files read
  int scenes = 0;  // of them under scenes/
};

// Walks the whole tree and adds to out, so one ContentNames can gather many files. Keys are
// matched at any depth, whatever object they belong to.
void Collect(const Json& j, ContentNames& out) {
  if (j.is_object()) {
    for (const auto& [key, value] : j.items()) {
      if (value.is_string()) {
        const std::string s = value.get<std::string>();
        if (key == "name") out.names.insert(s);
        if (key == "tag") out.tags.insert(s);
        if (key == "layer") out.layers.insert(s);
        if (key == "type") out.types.insert(s);
        out.strings.insert(s);
      }
      // The physics layer table (content/physics.json) names layers that code gives objects.
      if (key == "layerCollisions" && value.is_object()) {
        // Layer names are keys here, which the string handling above never records. An entry such
        // as "A": ["B"] adds both A and B.
        for (const auto& [layer, meets] : value.items()) {
          out.layers.insert(layer);
          for (const Json& m : meets)
            if (m.is_string()) out.layers.insert(m.get<std::string>());
        }
      }
      Collect(value, out);
    }
  } else if (j.is_array()) {
    for (const Json& e : j) {
      // An array element has no key of its own, so it can only go into strings.
      if (e.is_string()) out.strings.insert(e.get<std::string>());
      Collect(e, out);
    }
  }
}

const ContentNames& Scan() {
  // A function-local static: the folder is read on the first call and every test shares that
  // result, so content changed later in the same process is not noticed.
  static const ContentNames names = [] {
    ContentNames n;
    const std::filesystem::path root = cc::Content::Root();
    std::error_code ec;
    // The error_code overloads report failure without throwing. A missing root ends the loop at
    // once with files at 0, which the tests check for.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().extension() != ".json") continue;
      ++n.files;
      if (it->path().parent_path().filename() == "scenes") ++n.scenes;
      std::ifstream in(it->path());
      std::stringstream ss;
      ss << in.rdbuf();
      // No callback, no exceptions, and comments in the JSON are accepted. A syntax error comes
      // back as a discarded value, so one bad file does not stop the scan.
      const Json j = Json::parse(ss.str(), nullptr, false, true);
      if (j.is_discarded()) n.unreadable.push_back(it->path().string());
      else Collect(j, n);
    }
    return n;
  }();
  return names;
}

// Scenes and templates are asked of the engine's own lookup; the other kinds are searched for in
// the scanned names.
bool Resolves(const Catalogue::Entry& e) {
  const ContentNames& c = Scan();
  switch (e.kind) {
    case Kind::Scene: return cc::Content::SceneIndex(e.name) >= 0;
    case Kind::Template: return cc::Content::TemplateExists(e.name);
    case Kind::Tag: return c.tags.count(e.name) > 0;
    case Kind::Layer: return c.layers.count(e.name) > 0;
    case Kind::ObjectName: return c.names.count(e.name) > 0;
    case Kind::MapObject: return c.types.count(e.name) > 0;
    // These two kinds have no set of their own, so any string value in the content satisfies them.
    case Kind::AnimationParameter:
    case Kind::CarName: return c.strings.count(e.name) > 0;
  }
  // A Kind added without a case above ends here and makes its entries fail the test.
  return false;
}

// Used in failure messages and, in the duplicate check, as part of the key, so each kind needs a
// distinct text.
const char* KindName(Kind k) {
  switch (k) {
    case Kind::Scene: return "scene";
    case Kind::Template: return "template";
    case Kind::Tag: return "tag";
    case Kind::Layer: return "layer";
    case Kind::AnimationParameter: return "animation parameter";
    case Kind::CarName: return "car name";
    case Kind::ObjectName: return "object name";
    case Kind::MapObject: return "map object";
  }
  return "?";
}

TEST(Catalogue, contentFiles_should_allParse) {
  // A content folder that is not found scans nothing, and nothing would fail below.
  ASSERT_GT(Scan().files, 0) << "no content files under " << cc::Content::Root();
  EXPECT_GT(Scan().scenes, 0) << "no scene files under " << cc::Content::Root() << "/scenes";
  // The streamed message is evaluated only when the expectation fails, so front() is never called
  // on an empty list.
  EXPECT_TRUE(Scan().unreadable.empty()) << Scan().unreadable.front();
}

TEST(Catalogue, everyEntry_should_resolveToContent) {
  // Repeated here because a test can be run alone; with nothing scanned, one clear message
  // replaces a failure for every name looked up.
  ASSERT_GT(Scan().files, 0) << "no content files under " << cc::Content::Root();
  for (const Catalogue::Entry& e : Catalogue::Entries())
    EXPECT_TRUE(Resolves(e)) << KindName(e.kind) << " \"" << e.name << "\" has no content";
}

// The layer name is the one the engine's ray casts skip.
TEST(Catalogue, ignoreRaycastLayer_should_beTheEnginesLayer) {
  EXPECT_EQ(cc::Layers::FromName(Catalogue::Layers::IgnoreRaycast), cc::Layers::IgnoreRaycast);
}

// Numbered paths: decimal, no leading zeros, and the delivery car is one of the traffic cars.
TEST(Catalogue, numberedTemplates_should_appendTheNumberToThePrefix) {
  EXPECT_EQ(Catalogue::Templates::Car(43), Catalogue::Templates::Car43);
  EXPECT_EQ(Catalogue::Templates::Car(5), "Cars/Car5");
  EXPECT_EQ(Catalogue::Templates::People(0), "Peoples/People0");
  EXPECT_EQ(Catalogue::Templates::People(13), "Peoples/People13");
  EXPECT_EQ(Catalogue::Templates::Item("AK12"), "Objects/Items/AK12");
  std::set<std::string> names;
  for (const Catalogue::Entry& e : Catalogue::Entries()) {
    // The kind is part of the key, so a tag and a layer may share a name, while the same name
    // twice within one kind makes insert return false.
    EXPECT_TRUE(names.insert(std::string(KindName(e.kind)) + e.name).second) << "listed twice: " << e.name;
  }
}

}  // namespace
