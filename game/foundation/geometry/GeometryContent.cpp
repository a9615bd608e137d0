/*
 * Turns authored spline and mesh JSON into plain records, writes records back as JSON, and
 * installs records in live components. A load goes from file bytes through guarded, which parses
 * the JSON and runs a checking body on it, to a Result, and from there through applyTo into the
 * component. Inside the checking code every failure is thrown as Bad and turned into a status and
 * message by guarded. The writers and parsers have to agree on key names, key sets and number
 * order, since unknown top-level keys are refused.
 */
#include "game/foundation/geometry/GeometryContent.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/content_reader.h"

#include "engine/core/log.h"
#include "game/foundation/geometry/Tarnwick_CubicSpline.h"

namespace hw::geometry_content {

using nlohmann::json;

namespace {

// Thrown only inside this file, caught at the parse entry points.
struct Bad {
  Status status;
  std::string why;
};

// Never returns, so the checks below can read on as if the tested condition held. The status
// defaults to Invalid; only the header checks pass another one.
[[noreturn]] void bad(std::string why, Status s = Status::Invalid) { throw Bad{s, std::move(why)}; }

// The result refers into obj, so it is usable only while the parsed document lives; guarded keeps
// that document until the body has finished.
const json& member(const json& obj, const char* key, const std::string& where) {
  if (!obj.is_object()) bad(where + " is not an object");
  auto it = obj.find(key);
  if (it == obj.end()) bad(where + " has no \"" + key + "\"");
  return *it;
}

float finiteFloat(const json& j, const std::string& where) {
  if (!j.is_number()) bad(where + " is not a number");
  float f = 0;
  if (!engine::content::toFloat(j, f)) bad(where + " is not a finite number in float range");
  return f;
}

// A number written as 2.0 is refused, because the JSON library stores it as floating point. The
// value is read as 64 bits first, so that 2147483648 is reported as out of range instead of being
// changed by the narrowing cast.
int32_t integer(const json& j, const std::string& where) {
  if (!j.is_number_integer()) bad(where + " is not an integer");
  const auto v = j.get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) bad(where + " is out of range");
  return static_cast<int32_t>(v);
}

glm::vec3 point(const json& j, const std::string& where) {
  if (!j.is_array() || j.size() != 3) bad(where + " is not an [x, y, z] array");
  // Braced initialisers are evaluated left to right, so with several bad components the message
  // names the first one.
  return {finiteFloat(j[0], where + "[0]"), finiteFloat(j[1], where + "[1]"), finiteFloat(j[2], where + "[2]")};
}

// Checks run from the most general to the most specific: format, version, then stray keys. A file
// of another version therefore reports WrongVersion even if its keys differ too. The keys list
// holds only the format's own keys, as the two header keys are allowed for both formats.
void checkHeader(const json& doc, std::string_view format, int version, std::initializer_list<std::string_view> keys) {
  if (!doc.is_object()) bad("the document is not a JSON object", Status::WrongFormat);
  auto f = doc.find("format");
  if (f == doc.end() || !f->is_string() || f->get<std::string>() != format)
    bad("format is not \"" + std::string(format) + "\"", Status::WrongFormat);
  auto v = doc.find("version");
  if (v == doc.end() || !v->is_number_integer()) bad("no integer \"version\"", Status::WrongVersion);
  if (v->get<int64_t>() != version)
    bad("version " + std::to_string(v->get<int64_t>()) + " is not the supported " + std::to_string(version),
        Status::WrongVersion);
  // Only the top level is searched for unknown keys; extra members inside a curve or tetrahedron
  // are ignored.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "format" && it.key() != "version" && std::find(keys.begin(), keys.end(), it.key()) == keys.end())
      bad("unknown top-level key \"" + it.key() + "\"");
}

// Runs body on the parsed text and folds its exceptions into the Result. The source name is put in
// front of the reason here, so the checks only need to say where in the document they failed. If
// body throws, value stays empty, which is why callers test ok() before they dereference it.
template <class T, class F>
Result<T> guarded(std::string_view text, std::string_view source, F&& body) {
  Result<T> r;
  engine::content::ContentReport report;
  const auto doc = engine::content::parseJsonText(text, std::string(source), report);
  if (!doc) {
    r.status = Status::Unreadable;
    r.message = std::string(source) + ": not readable JSON (" + report.issues.front().message + ")";
    return r;
  }
  try {
    r.value = body(*doc);
    r.status = Status::Ok;
  } catch (const Bad& b) {
    r.status = b.status;
    r.message = std::string(source) + ": " + b.why;
  } catch (const json::exception& e) {
    // Reached when the JSON library itself throws while body reads the document, as opposed to a
    // check that failed through bad().
    r.status = Status::Unreadable;
    r.message = std::string(source) + ": not readable JSON (" + e.what() + ")";
  }
  return r;
}

std::string pointText(glm::vec3 p) {
  // Built by appending: "literal" + a temporary string trips GCC 12's -Wrestrict at -O3.
  std::string r("[");
  r += floatText(p.x);
  r += ", ";
  r += floatText(p.y);
  r += ", ";
  r += floatText(p.z);
  r += "]";
  return r;
}

// Dumping through the JSON library adds the quotation marks and any escapes the text needs.
std::string quoted(std::string_view s) { return json(std::string(s)).dump(); }

std::string readFile(const std::filesystem::path& path, bool& ok, std::string& why) {
  engine::content::ContentReport report;
  std::string text;
  ok = engine::content::readContentBytes(path, text, report);
  if (!ok) why = report.issues.front().message;
  return text;
}

}  // namespace

std::string floatText(float value) {
  // Negative zero compares equal to 0 and is written as "0" too, so its sign is not kept.
  if (value == 0.0f) return "0";
  char buf[64];
  // Without a format argument to_chars picks the shortest text that reads back exactly and ignores
  // the locale, so the decimal sign is a point on any machine. It writes no terminating zero,
  // hence the string is built from the range up to res.ptr.
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

// Each curve is checked completely before it is appended, and the path of the current element,
// such as curves[2].controlPoints[1][0], is built along the way for the message. An empty curves
// array is accepted.
Result<SplineRecord> parseSpline(std::string_view text, std::string_view source) {
  return guarded<SplineRecord>(text, source, [](const json& doc) {
    checkHeader(doc, kSplineFormat, kSplineVersion, {"curves", "spline_totalCachedLength"});
    SplineRecord rec;
    rec.spline_totalCachedLength =
        finiteFloat(member(doc, "spline_totalCachedLength", "the spline"), "spline_totalCachedLength");
    if (rec.spline_totalCachedLength < 0) bad("spline_totalCachedLength is negative");
    const json& curves = member(doc, "curves", "the spline");
    if (!curves.is_array()) bad("curves is not an array");
    for (size_t i = 0; i < curves.size(); ++i) {
      const std::string where = "curves[" + std::to_string(i) + "]";
      const json& c = curves[i];
      CurveRecord cr;
      const json& pts = member(c, "controlPoints", where);
      if (!pts.is_array() || pts.size() != 4) bad(where + ".controlPoints does not hold 4 points");
      for (int k = 0; k < 4; ++k)
        cr.controlPoints[k] = point(pts[k], where + ".controlPoints[" + std::to_string(k) + "]");
      const int32_t mode = integer(member(c, "curveTangentMode", where), where + ".curveTangentMode");
      // Tested before the cast, so the enum only ever receives 0 or 1 from a file.
      if (mode != 0 && mode != 1) bad(where + ".curveTangentMode is neither 0 nor 1");
      cr.curveTangentMode = static_cast<CurveTangentMode>(mode);
      cr.lengthRecursive_cached =
          finiteFloat(member(c, "lengthRecursive_cached", where), where + ".lengthRecursive_cached");
      if (cr.lengthRecursive_cached < 0) bad(where + ".lengthRecursive_cached is negative");
      rec.curves.push_back(cr);
    }
    return rec;
  });
}

// Shapes and number ranges are checked element by element first; whether the indices fit the lists
// can only be judged once both lists are complete, so that comes last.
Result<MeshRecord> parseMesh(std::string_view text, std::string_view source) {
  return guarded<MeshRecord>(text, source, [](const json& doc) {
    checkHeader(doc, kMeshFormat, kMeshVersion, {"bake_upToDate", "centralTetra", "tetras", "verts"});
    MeshRecord rec;
    const json& flag = member(doc, "bake_upToDate", "the mesh");
    if (!flag.is_boolean()) bad("bake_upToDate is not true or false");
    rec.bake_upToDate = flag.get<bool>();
    rec.centralTetra = integer(member(doc, "centralTetra", "the mesh"), "centralTetra");
    const json& verts = member(doc, "verts", "the mesh");
    if (!verts.is_array()) bad("verts is not an array");
    for (size_t i = 0; i < verts.size(); ++i) rec.verts.push_back(point(verts[i], "verts[" + std::to_string(i) + "]"));
    const json& tetras = member(doc, "tetras", "the mesh");
    if (!tetras.is_array()) bad("tetras is not an array");
    for (size_t i = 0; i < tetras.size(); ++i) {
      const std::string where = "tetras[" + std::to_string(i) + "]";
      const json& t = tetras[i];
      const json& v = member(t, "verts", where);
      const json& n = member(t, "neighbors", where);
      const json& m = member(t, "invMtx", where);
      if (!v.is_array() || v.size() != 4) bad(where + ".verts does not hold 4 indices");
      if (!n.is_array() || n.size() != 4) bad(where + ".neighbors does not hold 4 indices");
      if (!m.is_array() || m.size() != 9) bad(where + ".invMtx does not hold 9 numbers");
      DelaunayMeshTetra T;
      // These tables fix the slot order x, y, z, w for both arrays. Entry k of neighbors belongs
      // to the face opposite entry k of verts, so the two orders must stay the same, here and in
      // toJson.
      int32_t* vi[4] = {&T._x_ix, &T._y_ix, &T._z_ix, &T._w_ix};
      int32_t* ni[4] = {&T._x_neighborIx, &T._y_neighborIx, &T._z_neighborIx, &T._w_neighborIx};
      for (int k = 0; k < 4; ++k) {
        *vi[k] = integer(v[k], where + ".verts[" + std::to_string(k) + "]");
        *ni[k] = integer(n[k], where + ".neighbors[" + std::to_string(k) + "]");
      }
      float e[9];
      for (int k = 0; k < 9; ++k) e[k] = finiteFloat(m[k], where + ".invMtx[" + std::to_string(k) + "]");
      // The nine numbers are passed in file order, which must match the M00, M01 to M22 order that
      // toJson writes; otherwise a saved mesh would not load back with the same weights.
      T._invMtx = Matrix3x3(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]);
      rec.tetras.push_back(T);
    }
    // Index consistency is the mesh's own check; run it here so a bad file fails at load.
    if (std::string why; !DelaunayMesh::checkMesh(rec.verts, rec.tetras, rec.centralTetra, &why)) bad(why);
    return rec;
  });
}

// The keys written here must be those parseSpline accepts in checkHeader, or the output could not
// be read back.
std::string toJson(const SplineRecord& spline) {
  std::string s = "{\n";
  s += "  \"format\": " + quoted(kSplineFormat) + ",\n";
  s += "  \"version\": " + std::to_string(kSplineVersion) + ",\n";
  s += "  \"spline_totalCachedLength\": " + floatText(spline.spline_totalCachedLength) + ",\n";
  s += "  \"curves\": [";
  for (size_t i = 0; i < spline.curves.size(); ++i) {
    const CurveRecord& c = spline.curves[i];
    // The separator goes before each curve except the first, since JSON allows no comma after the
    // last element.
    s += i ? ",\n" : "\n";
    s += "    {\n      \"controlPoints\": [";
    for (int k = 0; k < 4; ++k) s += (k ? ", " : "") + pointText(c.controlPoints[k]);
    s += "],\n      \"curveTangentMode\": " + std::to_string(static_cast<int32_t>(c.curveTangentMode));
    s += ",\n      \"lengthRecursive_cached\": " + floatText(c.lengthRecursive_cached) + "\n    }";
  }
  // With no curves the bracket closes on the same line, giving "curves": [].
  s += spline.curves.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return s;
}

// Tied to parseMesh in the same way: a top-level key added here also has to go into its
// checkHeader list and be read there.
std::string toJson(const MeshRecord& mesh) {
  std::string s = "{\n";
  s += "  \"format\": " + quoted(kMeshFormat) + ",\n";
  s += "  \"version\": " + std::to_string(kMeshVersion) + ",\n";
  s += std::string("  \"bake_upToDate\": ") + (mesh.bake_upToDate ? "true" : "false") + ",\n";
  s += "  \"centralTetra\": " + std::to_string(mesh.centralTetra) + ",\n";
  s += "  \"verts\": [";
  for (size_t i = 0; i < mesh.verts.size(); ++i) s += (i ? ",\n    " : "\n    ") + pointText(mesh.verts[i]);
  s += mesh.verts.empty() ? "],\n" : "\n  ],\n";
  s += "  \"tetras\": [";
  for (size_t i = 0; i < mesh.tetras.size(); ++i) {
    const DelaunayMeshTetra& t = mesh.tetras[i];
    const Matrix3x3& m = t._invMtx;
    s += i ? ",\n    " : "\n    ";
    s += "{\"verts\": [" + std::to_string(t._x_ix) + ", " + std::to_string(t._y_ix) + ", " + std::to_string(t._z_ix) +
         ", " + std::to_string(t._w_ix) + "], \"neighbors\": [" + std::to_string(t._x_neighborIx) + ", " +
         std::to_string(t._y_neighborIx) + ", " + std::to_string(t._z_neighborIx) + ", " +
         std::to_string(t._w_neighborIx) + "], \"invMtx\": [";
    const float e[9] = {m.M00, m.M01, m.M02, m.M10, m.M11, m.M12, m.M20, m.M21, m.M22};
    for (int k = 0; k < 9; ++k) s += (k ? ", " : "") + floatText(e[k]);
    s += "]}";
  }
  s += mesh.tetras.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return s;
}

namespace {
// Joins reading and parsing without logging, so each caller can write its single log line with its
// own ending. The path serves as the source name in parse messages, and read failures get the same
// prefix.
template <class T, class Parse>
Result<T> readAndParse(const std::filesystem::path& path, Parse parse) {
  bool ok = false;
  std::string why;
  const std::string text = readFile(path, ok, why);
  if (!ok) {
    Result<T> r;
    r.status = Status::Unreadable;
    r.message = path.string() + ": cannot be opened (" + why + ")";
    return r;
  }
  return parse(text, path.string());
}
}  // namespace

Result<SplineRecord> loadSplineFile(const std::filesystem::path& path) {
  auto r = readAndParse<SplineRecord>(path, parseSpline);
  if (!r.ok()) engine::log::error("Spline content " + r.message);
  return r;
}

Result<MeshRecord> loadMeshFile(const std::filesystem::path& path) {
  auto r = readAndParse<MeshRecord>(path, parseMesh);
  if (!r.ok()) engine::log::error("Delaunay mesh content " + r.message);
  return r;
}

// Leaving out missing curves closes the gaps: a list of curve, missing, curve gives two records,
// which applyTo would turn into curve0 and curve1.
SplineRecord recordOf(const Tarnwick_CubicSpline& spline) {
  SplineRecord rec;
  rec.spline_totalCachedLength = spline.spline_totalCachedLength();
  for (const auto& h : spline.curves()) {
    if (const Tarnwick_CubicCurve* c = h.get()) {
      rec.curves.push_back({c->controlPoints(), c->curveTangentMode(), c->lengthRecursive_cached()});
    }
  }
  return rec;
}

void applyTo(Tarnwick_CubicSpline& spline, const SplineRecord& record) {
  // This is the spline's own list by reference, so clearing and filling it changes the spline
  // directly.
  auto& list = spline.GetCurves_REFERENCE();
  // The old objects are destroyed while the list still has handles to them; clearing it first
  // would lose the way to reach them.
  for (auto& h : list)
    if (Tarnwick_CubicCurve* c = h.get()) spline.world().destroy(&c->gameObject());
  list.clear();
  for (size_t i = 0; i < record.curves.size(); ++i) {
    const CurveRecord& cr = record.curves[i];
    engine::GameObject* go = spline.world().createObject("curve" + std::to_string(i), &spline.gameObject());
    auto* c = go->addComponent<Tarnwick_CubicCurve>();
    // The record's position becomes both the index given to Init and the number in the object
    // name: the third record has i = 2 and becomes "curve2".
    c->Init(&spline, static_cast<int32_t>(i), cr.controlPoints);
    c->setCurveTangentMode(cr.curveTangentMode);
    c->restore_lengthRecursive_cached(cr.lengthRecursive_cached);
    list.emplace_back(c);
  }
  spline.restore_spline_totalCachedLength(record.spline_totalCachedLength);
}

bool applyTo(DelaunayMesh& mesh, const MeshRecord& record, std::string* error) {
  return mesh.setMesh(record.verts, record.tetras, record.centralTetra, record.bake_upToDate, error);
}

bool loadSplineInto(Tarnwick_CubicSpline& spline, const std::filesystem::path& path) {
  auto r = readAndParse<SplineRecord>(path, parseSpline);
  if (!r.ok()) {
    // The parse helper is called directly instead of loadSplineFile, which would log the same
    // failure a second time.
    engine::log::error("Spline content " + r.message + "; the spline is left without curves");
    // An empty record destroys the present curves and sets the total to 0, so no curves from an
    // earlier load remain.
    applyTo(spline, SplineRecord{});
    return false;
  }
  applyTo(spline, *r.value);
  return true;
}

bool loadMeshInto(DelaunayMesh& mesh, const std::filesystem::path& path) {
  auto r = readAndParse<MeshRecord>(path, parseMesh);
  std::string why;
  // Two failures end up below: the file did not parse, or the mesh refused the record. In the
  // second case r is still Ok and has no message, so the mesh's reason is filled in before the
  // shared log line.
  if (r.ok() && applyTo(mesh, *r.value, &why)) return true;
  if (r.ok()) r.message = path.string() + ": " + why;
  // Two empty lists with central index -1 pass checkMesh, so the clearing call that follows cannot
  // be refused and its result is not needed.
  engine::log::error("Delaunay mesh content " + r.message + "; the mesh is left empty");
  (void)mesh.setMesh({}, {}, -1, false);
  return false;
}

}  // namespace hw::geometry_content
