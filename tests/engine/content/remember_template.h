// Test helper: a template read from text and kept in the template cache under `name` (a failed
// read is a test failure, with the first issue).
#pragma once

#include <gtest/gtest.h>

#include "engine/content/object_tree.h"

namespace engine::test {

inline const content::Template* rememberTemplate(const char* name, const char* text) {
  content::ContentReport report;
  auto t = content::Template::fromText(name, text, report);
  EXPECT_TRUE(t) << (report.issues.empty() ? "" : report.issues[0].line());
  return content::Template::remember(std::move(t));
}

}  // namespace engine::test
