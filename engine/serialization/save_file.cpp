#include "engine/serialization/save_file.h"

#include "engine/core/log.h"
#include "engine/serialization/data_folder.h"
#include "engine/serialization/nrbf_graph.h"

namespace engine::serialization {

std::string bindBytes(std::span<const uint8_t> bytes, const std::function<void(ObjectReader&)>& bind) {
  ParseResult parsed = parseGraphInPlace(bytes);  // `bytes` outlives the binding
  if (!parsed.ok) return parsed.error + " (at byte " + std::to_string(parsed.offset) + ")";
  ObjectReader reader(parsed.graph);
  bind(reader);
  return reader.ok() ? std::string() : reader.error();
}

LoadOutcome loadSaveFile(const std::filesystem::path& file, const std::function<void(ObjectReader&)>& bind) {
  FileBytes f = readWholeFile(file);
  std::string reason;
  switch (f.status) {
    case FileReadStatus::Missing:
      if (ensureFolder(file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path())) touchFile(file);
      return LoadOutcome::Missing;
    case FileReadStatus::Empty: return LoadOutcome::Empty;
    case FileReadStatus::Failed: reason = f.error; break;
    case FileReadStatus::Read:
      reason = bindBytes(f.bytes, bind);
      if (reason.empty()) return LoadOutcome::Loaded;
      break;
  }
  std::filesystem::path aside = setFileAside(file);
  log::error("Save file " + file.string() + " cannot be read: " + reason +
             (aside.empty() ? std::string("; a fresh record is used")
                            : "; it was kept as " + aside.filename().string() + " and a fresh record is used"));
  return LoadOutcome::Unreadable;
}

bool storeSaveFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
  std::filesystem::path folder = file.parent_path();
  if (!folder.empty() && !ensureFolder(folder)) return false;
  return writeFileAtomically(file, bytes);
}

}  // namespace engine::serialization
