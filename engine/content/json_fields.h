// Field visitors over JSON: the reader loads authored fields into components, records and data
// assets (reporting unknown fields, wrong kinds and dangling references); the writer turns fields
// back into JSON (used to copy live objects).
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/content_reader.h"
#include "engine/core/fields.h"
#include "engine/core/small_vector.h"

namespace engine::content {

/// Resolves "@id" references of one file to live objects (null when unknown).
using RefResolver = std::function<Object*(const std::string& localId)>;

class JsonFieldReader final : public FieldVisitor {
 public:
  /// `node` is the JSON object holding the fields; keys in `reserved` are not fields.
  JsonFieldReader(const nlohmann::json& node, ContentReport& report, std::string file, std::string path,
                  RefResolver resolver, std::set<std::string> reserved = {});
  /// Reports the keys of the top object that no field claimed. Call after describeFields.
  void finish();

  void visit(std::string_view name, bool& v) override;
  void visit(std::string_view name, int32_t& v) override;
  void visit(std::string_view name, uint32_t& v) override;
  void visit(std::string_view name, int64_t& v) override;
  void visit(std::string_view name, float& v) override;
  void visit(std::string_view name, double& v) override;
  void visit(std::string_view name, std::string& v) override;
  void visit(std::string_view name, glm::vec2& v) override;
  void visit(std::string_view name, glm::vec3& v) override;
  void visit(std::string_view name, glm::vec4& v) override;
  void visit(std::string_view name, glm::quat& v) override;
  void visit(std::string_view name, Color& v) override;
  void visit(std::string_view name, Curve& v) override;
  void visitEnum(std::string_view name, int64_t& value, const EnumInfo& info) override;
  void visitRef(std::string_view name, RefSlot slot) override;
  void visitAsset(std::string_view name, AssetRefBase& ref, const char* kind) override;
  bool enterList(std::string_view name, size_t currentSize, size_t& count) override;
  void enterElement(size_t index) override;
  bool enterRecord(std::string_view name) override;
  void leave() override;
  bool isReading() const override { return true; }
  void outOfRange(std::string_view name, std::string_view allowed) override;

 private:
  // A read allocates nothing while the content is sound: the frames and the keys they claimed sit
  // in the reader (past their in-place room they take the heap), and a path is written out only
  // for a report.
  struct Frame {
    const nlohmann::json* node;
    const std::string* key = nullptr;  // its key in the record above (a list element has none)
    size_t index = 0;                  // a list element's index
    bool element = false;              // a list element: its record frame (if any) checks the keys
    uint32_t usedBegin = 0;            // its claimed keys: used_ from here while it is the top frame
  };
  /// The node of field `name` in the top frame (claimed there), or null; `key` gets its key.
  const nlohmann::json* find(std::string_view name, const std::string** key = nullptr);
  /// The path of field `name` of the top frame ("" names the frame itself), as reports show it.
  std::string pathOf(std::string_view name) const;
  void wrong(std::string_view name, const char* expected);
  void push(const nlohmann::json* node, const std::string* key, size_t index, bool element);
  template <int N>
  bool readFloats(const nlohmann::json& j, float (&out)[N]);
  void reportUnusedOfTop();

  ContentReport& report_;
  std::string file_;
  std::string rootPath_;
  RefResolver resolver_;
  std::set<std::string> reserved_;
  SmallVector<Frame, 8> stack_;
  SmallVector<const std::string*, 24> used_;  // claimed keys (the json's own key strings)
};

/// Writes fields as JSON. References inside the copied set are written as "@<local id>", others
/// as "#<id value>" (kept pointing at the same outside object when read back).
class JsonFieldWriter final : public FieldVisitor {
 public:
  using LocalIdOf = std::function<std::string(ObjectId)>;  ///< "" when not inside the copied set
  explicit JsonFieldWriter(nlohmann::json& out, LocalIdOf localId);

  void visit(std::string_view name, bool& v) override { put(name, v); }
  void visit(std::string_view name, int32_t& v) override { put(name, v); }
  void visit(std::string_view name, uint32_t& v) override { put(name, v); }
  void visit(std::string_view name, int64_t& v) override { put(name, v); }
  void visit(std::string_view name, float& v) override { put(name, v); }
  void visit(std::string_view name, double& v) override { put(name, v); }
  void visit(std::string_view name, std::string& v) override { put(name, v); }
  void visit(std::string_view name, glm::vec2& v) override { put(name, nlohmann::json::array({v.x, v.y})); }
  void visit(std::string_view name, glm::vec3& v) override { put(name, nlohmann::json::array({v.x, v.y, v.z})); }
  void visit(std::string_view name, glm::vec4& v) override { put(name, nlohmann::json::array({v.x, v.y, v.z, v.w})); }
  void visit(std::string_view name, glm::quat& v) override { put(name, nlohmann::json::array({v.x, v.y, v.z, v.w})); }
  void visit(std::string_view name, Color& v) override { put(name, nlohmann::json::array({v.r, v.g, v.b, v.a})); }
  void visit(std::string_view name, Curve& v) override;
  void visitEnum(std::string_view name, int64_t& value, const EnumInfo& info) override;
  void visitRef(std::string_view name, RefSlot slot) override;
  void visitAsset(std::string_view name, AssetRefBase& ref, const char*) override { put(name, std::string(ref.name)); }
  bool enterList(std::string_view name, size_t currentSize, size_t& count) override;
  void enterElement(size_t index) override;
  bool enterRecord(std::string_view name) override;
  void leave() override { stack_.pop_back(); }
  bool isReading() const override { return false; }

 private:
  void put(std::string_view name, nlohmann::json value);
  nlohmann::json& slot(std::string_view name);
  std::vector<nlohmann::json*> stack_;
  LocalIdOf localId_;
};

}  // namespace engine::content
