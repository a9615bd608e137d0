/*
 * Runs type names through normalizeTypeName and compares each result with the expected text, so
 * that a name written with assembly details comes out equal to the plain one.
 */
#include "engine/serialization/type_name.h"

#include <gtest/gtest.h>

namespace engine::serialization {
namespace {

TEST(TypeName, NormalizingRemovesTheAssemblyOfEveryGenericArgument) {
  struct Case {
    const char* written;
    const char* normalized;
  };
  // The rows cover a plain name, one argument, two arguments with an array suffix that stays, a
  // list nested in a dictionary, and brackets that never close, which leave the name as written.
  const Case cases[] = {
      {"PlayerGameplay_Savable", "PlayerGameplay_Savable"},
      {"System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
       "PublicKeyToken=b77a5c561934e089]]",
       "System.Collections.Generic.List`1[[System.String]]"},
      {"System.Collections.Generic.KeyValuePair`2[[CharacterBodypart, Assembly-CSharp, Version=0.0.0.0, "
       "Culture=neutral, PublicKeyToken=null],[System.UInt32, mscorlib, Version=4.0.0.0]][]",
       "System.Collections.Generic.KeyValuePair`2[[CharacterBodypart],[System.UInt32]][]"},
      {"System.Collections.Generic.Dictionary`2[[System.String, mscorlib],[System.Collections.Generic.List`1[["
       "System.String, mscorlib]], mscorlib]]",
       "System.Collections.Generic.Dictionary`2[[System.String],[System.Collections.Generic.List`1[[System.String]]]]"},
      {"Broken`1[[System.String, mscorlib", "Broken`1[[System.String, mscorlib"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizeTypeName(c.written), c.normalized) << c.written;
}

}  // namespace
}  // namespace engine::serialization
