// Primitives, mesh files and terrain.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_io.h"

namespace engine {
namespace {

// The winding gives a face its front: the cross product of two edges points out of the
// counter-clockwise side, and this must agree with the summed normals of the three corners. Bad
// triangles are counted rather than reported singly, so a flipped shape gives one failure with its
// total.
TEST(Primitives, EveryTriangleFacesTheWayItsVertexNormalsPoint) {
  for (PrimitiveType t : {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder,
                          PrimitiveType::Cone, PrimitiveType::Plane, PrimitiveType::Quad}) {
    Mesh m = primitives::make(t);
    SCOPED_TRACE(m.name);
    // Without this check an empty mesh would skip the loop below and pass with zero wrong
    // triangles.
    ASSERT_FALSE(m.indices.empty());
    int wrong = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const Vertex& a = m.vertices[m.indices[i]];
      const Vertex& b = m.vertices[m.indices[i + 1]];
      const Vertex& c = m.vertices[m.indices[i + 2]];
      glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
      // The length of the cross product is twice the triangle's area, so this skips triangles with
      // practically no area. Their dot product would be near zero and could count as wrong.
      if (glm::length(n) < 1e-9f) continue;  // degenerate pole triangles
      // Zero counts as wrong too, so missing normals, or normals lying in the triangle's own
      // plane, fail.
      if (glm::dot(n, a.normal + b.normal + c.normal) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(Primitives, SizesMatchTheUsualUnitShapes) {
  struct Case {
    PrimitiveType type;
    glm::vec3 size;
  };
  // Full extents, not half extents: the capsule and the cylinder are 2 high and 1 wide, and the
  // two flat shapes have no extent along their normal.
  const Case cases[] = {{PrimitiveType::Box, {1, 1, 1}},     {PrimitiveType::Sphere, {1, 1, 1}},
                        {PrimitiveType::Capsule, {1, 2, 1}}, {PrimitiveType::Cylinder, {1, 2, 1}},
                        {PrimitiveType::Plane, {10, 0, 10}}, {PrimitiveType::Quad, {1, 1, 0}}};
  for (const Case& c : cases) {
    glm::vec3 s = primitives::make(c.type).bounds().size();
    EXPECT_NEAR(s.x, c.size.x, 1e-3f);
    EXPECT_NEAR(s.y, c.size.y, 1e-3f);
    EXPECT_NEAR(s.z, c.size.z, 1e-3f);
  }
  EXPECT_EQ(parsePrimitiveType("capsule"), PrimitiveType::Capsule);
  // An unknown name gives a result that tests false instead of some default shape.
  EXPECT_FALSE(parsePrimitiveType("teapot"));
}

TEST(MeshFile, ReadsPositionsTrianglesAndComputesMissingNormals) {
  Mesh m;
  LoadResult r = parseMeshJson(R"({
    // a single upward triangle
    "format": "hearthward.mesh", "version": 1, "name": "tri",
    "positions": [0,0,0, 0,0,1, 1,0,0], "triangles": [0,1,2]})",
                               m);
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(m.name, "tri");
  EXPECT_EQ(m.triangleCount(), 1u);
  // No normals are given, so this one comes from the winding: edges (0,0,1) and (1,0,0) have the
  // cross product (0,1,0).
  EXPECT_NEAR(m.vertices[0].normal.y, 1, 1e-5f);
}

TEST(MeshFile, BadDocumentsGiveTheirStatus) {
  struct Case {
    const char* text;
    LoadStatus status;
  };
  // From the third row on, each text is valid JSON with one thing wrong. In the InvalidData rows
  // these are: no positions, two numbers where a position takes three, index 3 with vertices 0 to
  // 2, two indices for a triangle, a string among the numbers, and one uv pair for three vertices.
  const Case cases[] = {
      {"{", LoadStatus::ParseError},
      {"[1,2]", LoadStatus::ParseError},
      {R"({"format":"hearthward.terrain","version":1})", LoadStatus::WrongFormat},
      {R"({"format":"hearthward.mesh","version":2})", LoadStatus::WrongVersion},
      {R"({"format":"hearthward.mesh","version":1,"triangles":[0,1,2]})", LoadStatus::InvalidData},
      {R"({"format":"hearthward.mesh","version":1,"positions":[0,0],"triangles":[]})", LoadStatus::InvalidData},
      {R"({"format":"hearthward.mesh","version":1,"positions":[0,0,0,1,1,1,2,2,2],"triangles":[0,1,3]})",
       LoadStatus::InvalidData},
      {R"({"format":"hearthward.mesh","version":1,"positions":[0,0,0,1,1,1,2,2,2],"triangles":[0,1]})",
       LoadStatus::InvalidData},
      {R"({"format":"hearthward.mesh","version":1,"positions":[0,0,0,1,1,1,2,2,"x"],"triangles":[0,1,2]})",
       LoadStatus::InvalidData},
      {R"({"format":"hearthward.mesh","version":1,"positions":[0,0,0,1,1,1,2,2,2],"uvs":[0,0],"triangles":[0,1,2]})",
       LoadStatus::InvalidData},
  };
  for (const Case& c : cases) {
    Mesh m;
    m.name = "untouched";
    LoadResult r = parseMeshJson(c.text, m);
    EXPECT_EQ(r.status, c.status) << c.text;
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ(m.name, "untouched");  // a failed load leaves the target as it was
  }
}

TEST(MeshFile, MissingFileLogsOneLineAndFallsBackToABox) {
  LogCapture capture;
  auto mesh = loadMeshOrFallback("/nonexistent/rock.json");
  EXPECT_EQ(capture.count("rock.json"), 1);
  // Six box faces of two triangles each; a caller gets something visible to draw instead of null.
  EXPECT_EQ(mesh->triangleCount(), 12u);
}

// Eleven samples along 10 units lie one unit apart, so whole coordinates fall on samples. Ground
// is origin 1 plus base 0.5, and the hill adds 2 at its centre.
TEST(Terrain, HillsRaiseTheHeightFieldAndHeightAtInterpolates) {
  Terrain t;
  LoadResult r = parseTerrainJson(R"({"format":"hearthward.terrain","version":1,"size":[10,10],
      "origin":[0,1,0],"resolution":11,"baseHeight":0.5,
      "hills":[{"center":[5,5],"radius":3,"height":2}]})",
                                  t);
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_NEAR(t.heightAt(5, 5), 1 + 0.5f + 2, 1e-4f);  // hill top
  EXPECT_NEAR(t.heightAt(0, 0), 1.5f, 1e-4f);          // outside the hill
  EXPECT_NEAR(t.heightAt(-50, -50), 1.5f, 1e-4f);      // clamped to the edge
  // Halfway between the sample at the top and the next one, which is inside the radius but lower,
  // so the result must lie strictly between 3.5 and 1.5.
  float between = t.heightAt(5.5f, 5);
  EXPECT_LT(between, 3.5f);
  EXPECT_GT(between, 1.5f);
  Mesh m = t.buildMesh();
  // 11 x 11 samples make 10 x 10 cells, and two triangles per cell make 200.
  EXPECT_EQ(m.vertices.size(), 121u);
  EXPECT_EQ(m.triangleCount(), 200u);
  // Index 60 is the middle sample, at (5,5); being the centre, it is the same vertex whether rows
  // run along x or z.
  EXPECT_GT(m.vertices[5 * 11 + 5].normal.y, 0.99f);  // flat on the top
}

TEST(Terrain, BadDocumentsAreRejectedAndTheFallbackIsFlat) {
  // In order: no extent along one axis, one sample and therefore no cell, rows that do not fill a
  // 3 x 3 grid, and a negative radius.
  const char* bad[] = {
      R"({"format":"hearthward.terrain","version":1,"size":[0,10]})",
      R"({"format":"hearthward.terrain","version":1,"resolution":1})",
      R"({"format":"hearthward.terrain","version":1,"resolution":3,"heights":[[0,0,0],[0,0]]})",
      R"({"format":"hearthward.terrain","version":1,"hills":[{"center":[0,0],"radius":-1,"height":1}]})",
  };
  for (const char* text : bad) {
    Terrain t;
    EXPECT_EQ(parseTerrainJson(text, t).status, LoadStatus::InvalidData) << text;
  }
  auto path = std::filesystem::temp_directory_path() / "hw_bad_terrain.json";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the load below opens the file.
  std::ofstream(path) << R"({"format":"hearthward.terrain","version":7})";
  LogCapture capture;
  Terrain t = loadTerrainOrFallback(path);
  EXPECT_EQ(capture.count("hw_bad_terrain.json"), 1);
  EXPECT_FLOAT_EQ(t.heightAt(3, 3), 0);
  EXPECT_FLOAT_EQ(t.size.x, 100);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace engine
