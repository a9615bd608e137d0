/*
 * Holds the fixed list of loot items and answers lookups on it: a record by id, an id by LIE
 * value, the colours of a group, and the class name contained in a token's name. Catalogue builds
 * both tables once, on first use; idByEnum is derived from byId, so a LIE value leads to an id and
 * the id to its record. Spelled names come from a separate array filled from LootItemValues.inc,
 * which the enum registration and the class-name helpers both rely on.
 */
#include "game/progression/LootInfo.h"

#include <array>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"

namespace hw {

namespace {
// Each HW_LIE row of the included list turns into its name as a string literal; the row's value is
// dropped here. A name is therefore found purely by its position, and the rows must stand in value
// order without gaps, starting at 0, or lieName answers with a neighbour's name. The size is
// written out: a 122nd row does not compile, while a missing row leaves the last slot as an empty
// name. The macro is undefined afterwards so that the list can be included again with another
// meaning.
constexpr std::array<std::string_view, 121> kLieNames = {
#define HW_LIE(name, value) #name,
#include "game/progression/LootItemValues.inc"
#undef HW_LIE
};
}  // namespace

// Gives the spelled name of a LIE value by using the number as an index into kLieNames. The view
// points at a string literal, so it stays valid for the whole run and the caller has nothing to
// free. A value outside the list gives an empty view instead of an error, which callers have to
// allow for, as classNameBefore does.
std::string_view lieName(LIE value) {
  const auto v = static_cast<int32_t>(value);
  // An enum variable can hold a number that has no enumerator, for instance one cast from stored
  // data, so both ends are checked before indexing. With 121 names, 120 is the last value
  // accepted; 121 and -1 both give the empty view. The size is cast to a signed type to keep the
  // comparison signed, as -1 would otherwise turn into a huge number.
  if (v < 0 || v >= static_cast<int32_t>(kLieNames.size())) return {};
  return kLieNames[static_cast<std::size_t>(v)];
}

// Makes the LIE names known to the engine's type registry, as pairs of name and number. It can be
// called repeatedly: the registry itself is asked whether the enum is there, so no separate flag
// has to be kept in step with it.
void registerLootItemEnum() {
  auto& registry = engine::TypeRegistry::instance();
  // Leaving here also saves building the 121 strings again on a repeated call.
  if (registry.findEnumByName("LIE")) return;
  std::vector<std::pair<std::string, int64_t>> values;
  // The position is registered as the number, the same rule lieName follows, so the registry and
  // lieName agree on each name. The name in slot 3 is registered with the value 3. Changing the
  // rule in one place means changing it in the other.
  for (std::size_t i = 0; i < kLieNames.size(); ++i)
    values.emplace_back(std::string(kLieNames[i]), static_cast<int64_t>(i));
  // The list is moved because it is not needed afterwards; values must not be read below this
  // line.
  registry.addEnum(typeid(LIE), "LIE", std::move(values));
}

namespace Crafting {

// The shared failure path for a key that has no entry. It never returns normally: it reports the
// key and throws std::out_of_range, so code after a call to it is not reached. The key is taken as
// int64_t, which holds any uint32_t id as well as any LIE number without loss. Called with
// "storage id" and 8, it reports "LootInfo: no catalogue entry for the storage id 8".
void missingLootKey(const char* keyKind, int64_t key) {
  const std::string text = std::string("LootInfo: no catalogue entry for the ") + keyKind + " " + std::to_string(key);
  // Logged before the throw, so the message is on record even when a caller catches the exception
  // and carries on. The log and the exception carry the same text, which makes them easy to match.
  engine::log::error(text);
  throw std::out_of_range(text);
}

namespace {

// Both lookup directions together, filled in the constructor and reached only through catalogue(),
// which hands out a const instance. Keeping them in one object means nobody can see the one table
// without the other being complete.
struct Catalogue {
  OrderedTable<uint32_t, LootItemInfo> byId{"storage id"};
  // Holds ids, not records, so each record exists in one table only and a lookup by LIE value
  // takes two steps: value to id here, then id to record in byId.
  OrderedTable<LIE, uint32_t> idByEnum{"LIE value"};

  // Fills byId from the rows and then idByEnum from byId. The order matters: run the other way
  // round, the second loop would walk an empty table and no LIE value would have an id.
  Catalogue() {
    // The leading number is the key of the item and is independent of the row's position: ids skip
    // 8 and 14, for example, and the perk tokens start at 600000. Never use an id as an index or
    // count on the next number existing. A new row needs an id of its own and, except for
    // SLOT_AVAILABLE, a LIE value no other row has. The shown name is free text and may differ
    // from the enumerator, as with "Ghostly Essence" for GhostlyEssense in row 53. An empty
    // description is allowed and occurs often.
    const std::pair<uint32_t, LootItemInfo> rows[] = {
        {0u, LootItemInfo(LIE::NOTHING, "Nothing",
                          "this is a special RESERVED keyword, which represents abscence of an item. Keep its id as 0.",
                          LootItemType::Reagent, LootItemGroup::Yellow)},
        {1u, LootItemInfo(LIE::ToadHide, "Toad Hide",
                          "Thick, must have been a decent protection for the creature that once wore it.",
                          LootItemType::Reagent, LootItemGroup::Red)},
        {2u,
         LootItemInfo(LIE::OceanPerl, "Ocean Perl", "A tiny but an attractive bit of nature. It constantly rolls away.",
                      LootItemType::Reagent, LootItemGroup::White)},
        {3u, LootItemInfo(LIE::DreamFern, "Dream Fern",
                          "A large leaf with an interesting smell. But won't be great as a salad dressing.",
                          LootItemType::Reagent, LootItemGroup::Green)},
        {4u, LootItemInfo(LIE::RadiantEmerald, "Radiant Emerald",
                          "A juicy-looking crystal stone. Its green surface glows with soft light.",
                          LootItemType::Reagent, LootItemGroup::Green)},
        {5u,
         LootItemInfo(LIE::LinenCloth, "Linen Cloth", "Coarse material which has a couple of stains. Light but strong.",
                      LootItemType::Reagent, LootItemGroup::White)},
        {6u, LootItemInfo(LIE::RuggedBoulder, "Rugged Boulder",
                          "Fits well in hand, for a good throw. Aiming at those windows was never a good idea.",
                          LootItemType::Reagent, LootItemGroup::Yellow)},
        {7u, LootItemInfo(LIE::HummingbirdFeather, "Hummingbird Feather",
                          "It's tiny. Simply holding it in hand somehow makes you feel lighter.", LootItemType::Reagent,
                          LootItemGroup::Red)},
        {9u, LootItemInfo(LIE::TurbidResin, "Turbid Resin",
                          "Sticky glue resembling honey. Although sweet to the taste, has unknown health effects.",
                          LootItemType::Reagent, LootItemGroup::Yellow)},
        {10u, LootItemInfo(LIE::WarmAmber, "Warm Amber",
                           "Looks like a drop of honey that turned into stone. Admiring it leaves a cozy feeling.",
                           LootItemType::Reagent, LootItemGroup::Yellow)},
        {11u, LootItemInfo(LIE::PaleChalk, "Pale Chalk", "Smells of dust, perfect for leaving white marks all around.",
                           LootItemType::Reagent, LootItemGroup::White)},
        {12u, LootItemInfo(LIE::MindBerries, "Mind Berries", "Large and sour, and are known to improve intelligence.",
                           LootItemType::Reagent, LootItemGroup::Purple)},
        {13u,
         LootItemInfo(
             LIE::MagneticOre, "Magnetic Ore",
             "A weird clump with a metalic shine to it, that magically attracts other things. Quite strange, right?",
             LootItemType::Reagent, LootItemGroup::Black)},
        {15u, LootItemInfo(LIE::PaleBone, "Pale Bone", "", LootItemType::Reagent, LootItemGroup::White)},
        {16u, LootItemInfo(LIE::BasicRope, "Basic Rope",
                           "Gosh, it used to be a part of such a nice cable, what have you done!",
                           LootItemType::Reagent, LootItemGroup::Yellow)},
        {17u, LootItemInfo(LIE::OakTreeBark, "Oak Tree Bark", "", LootItemType::Reagent, LootItemGroup::Green)},
        {18u, LootItemInfo(LIE::SLOT_AVAILABLE, "----------------", "", LootItemType::Reagent, LootItemGroup::Yellow)},
        {19u, LootItemInfo(LIE::Spores, "Spores",
                           "Getting nearby of these makes one sneeze. They might be toxic, who knows.",
                           LootItemType::Reagent, LootItemGroup::Purple)},
        {20u, LootItemInfo(LIE::Seeds, "Seeds",
                           "Placing it in the soil sprouts plants never known before. Might even grow a cucumber.",
                           LootItemType::Reagent, LootItemGroup::Green)},
        {21u,
         LootItemInfo(
             LIE::Ashes, "Ashes",
             "A black dust from the ancient remains ...Or, khm, is it what's left from the noon's lunch at a campfire?",
             LootItemType::Reagent, LootItemGroup::Black)},
        {22u, LootItemInfo(LIE::DullBell, "Dull Bell", "", LootItemType::Reagent, LootItemGroup::White)},
        {23u, LootItemInfo(LIE::MagicWeave, "Magic Weave", "", LootItemType::Reagent, LootItemGroup::Purple)},
        {24u, LootItemInfo(LIE::GoldenFleece, "Golden Fleece", "", LootItemType::Reagent, LootItemGroup::Yellow)},
        {25u, LootItemInfo(LIE::AncientCoin, "Ancient Coin",
                           "Light glares flow along its surface. Scratching makes it even shinier.",
                           LootItemType::Reagent, LootItemGroup::Yellow)},
        {27u, LootItemInfo(LIE::BatClaws, "Bat Claws", "Hook-like weapons used by these creatures live. ",
                           LootItemType::Reagent, LootItemGroup::Purple)},
        {28u, LootItemInfo(LIE::ShabbySkull, "Shabby Skull",
                           "Judging by the dent at the back, the owner liked to scratch his head. In addition, has a "
                           "bump and two sticking out teeth.",
                           LootItemType::Reagent, LootItemGroup::White)},
        {29u,
         LootItemInfo(LIE::BullHorn, "Bull Horn",
                      "Has cracked due to an improper storage. Some places are covered by a tiny fur, resembling moss.",
                      LootItemType::Reagent, LootItemGroup::Yellow)},
        {30u, LootItemInfo(LIE::Dreamcatcher, "Dreamcatcher", "", LootItemType::Reagent, LootItemGroup::Purple)},
        {31u, LootItemInfo(LIE::Hourglass, "Hourglass",
                           "It would be nice to plug a hole in its side, else the contents pour out. Might be used "
                           "often - it's scary to think how much time can pass with the rustle of its sand.",
                           LootItemType::Reagent, LootItemGroup::Purple)},
        {32u, LootItemInfo(LIE::ClayDirt, "Clay Dirt",
                           "Rolls into nice little balls, perhaps a real master of pottery would appreciate such a "
                           "material a lot more.",
                           LootItemType::Reagent, LootItemGroup::Black)},
        {33u, LootItemInfo(LIE::SparkOfThunder, "Spark of Thunder",
                           "Old wizards have long known what to use for smoking their pipes. But to stay healthier, "
                           "one might find some better use - just have to remember the fire safety techniques.",
                           LootItemType::Reagent, LootItemGroup::Purple)},
        {34u, LootItemInfo(LIE::AcidGoo, "Acid Goo", "", LootItemType::Reagent, LootItemGroup::Green)},
        {35u, LootItemInfo(LIE::PoisonGrass, "Poison Grass",
                           "Upon consumption instantly bloats up the stomach and rolls out your eyes. Don't brew this "
                           "for a tea, unless you wish to run several times to a certain place.",
                           LootItemType::Reagent, LootItemGroup::Green)},
        {36u, LootItemInfo(LIE::WickerTape, "Wicker Tape", "", LootItemType::Reagent, LootItemGroup::Yellow)},
        {37u, LootItemInfo(LIE::DarknessInfusion, "Darkness Infusion",
                           "A dream of any swamp leech is to relax for several hours in this stuff. Even the vapors of "
                           "this substance make the night come earlier.",
                           LootItemType::Reagent, LootItemGroup::Black)},
        {38u, LootItemInfo(LIE::GraceInfusion, "Grace Infusion", "", LootItemType::Reagent, LootItemGroup::Yellow)},
        {39u,
         LootItemInfo(
             LIE::PermafrostInfusion, "Permafrost Infusion",
             "Emits coolness, creating snowflakes directly from the air. Prolonged exposure can cause cold or fever.",
             LootItemType::Reagent, LootItemGroup::Purple)},
        {40u, LootItemInfo(LIE::InfernalInfusion, "Infernal Infusion", "", LootItemType::Reagent, LootItemGroup::Red)},
        {41u, LootItemInfo(LIE::SLOT_AVAILABLE, "------------", "", LootItemType::Reagent, LootItemGroup::Red)},
        {42u, LootItemInfo(LIE::AgriumBar, "Agrium Bar",
                           "Its stains and patterns don't let the eyes focus on one point. Particularly impressionable "
                           "observers even loose their thoughts. Better store it wrapped in something.",
                           LootItemType::Reagent, LootItemGroup::Purple)},
        {43u, LootItemInfo(LIE::BronzeBar, "Bronze Bar",
                           "Being unlucky enough to have such an ordinary appearance this bar leaves curious observers "
                           "bored. They won't notice how their yawning started, some even might fall asleep.",
                           LootItemType::Reagent, LootItemGroup::Red)},
        {44u, LootItemInfo(
                  LIE::SilverBar, "Silver Bar",
                  "Would like to scare some young undead monsters for a long time? Invite them to have a peek at it.",
                  LootItemType::Reagent, LootItemGroup::White)},
        {45u, LootItemInfo(LIE::CobaltBar, "Cobalt Bar",
                           "Used as a precious metal in day-to-day life of monsters. Looks like a silver, but isn't a "
                           "direct threat to the devilry.",
                           LootItemType::Reagent, LootItemGroup::Black)},
        {46u, LootItemInfo(LIE::IronBar, "Iron Bar",
                           "For many centuries proved to be a practical material that will not fail during the tough "
                           "times. The same can't be said about its rust though.",
                           LootItemType::Reagent, LootItemGroup::White)},
        {47u, LootItemInfo(LIE::AgliteBar, "Aglite Bar",
                           "Appears to be a usual piece of metal - but with a closer inspection leaves colourful "
                           "liquid stains on surfaces, which is kind of strange, to say the least.",
                           LootItemType::Reagent, LootItemGroup::Yellow)},
        {48u, LootItemInfo(LIE::StrentineBar, "Strentine Bar",
                           "A sinister metal, flaking into needles. Crumbles relatively easily due to its structure, "
                           "but will bend in no way.",
                           LootItemType::Reagent, LootItemGroup::Black)},
        {49u, LootItemInfo(LIE::DupriteBar, "Duprite Bar",
                           "A shiny lump with a constantly shifting center of mass. So don't get scared if it "
                           "suddently jumps out of your hand - this is normal.",
                           LootItemType::Reagent, LootItemGroup::Red)},
        {50u, LootItemInfo(LIE::AdrautineBar, "Adrautine Bar", "", LootItemType::Reagent, LootItemGroup::Yellow)},
        {51u, LootItemInfo(LIE::Meteorite, "Meteorite", "", LootItemType::Reagent, LootItemGroup::Black)},
        {52u,
         LootItemInfo(LIE::DeepFadeMoonstone, "Deep Fade Moonstone", "", LootItemType::Reagent, LootItemGroup::Purple)},
        {53u, LootItemInfo(LIE::GhostlyEssense, "Ghostly Essence", "", LootItemType::Reagent, LootItemGroup::White)},
        {55u, LootItemInfo(LIE::SpikedVine, "Spiked Vine", "", LootItemType::Reagent, LootItemGroup::Green)},
        {56u, LootItemInfo(LIE::FireRainResidue, "Fire Rain Residue", "", LootItemType::Reagent, LootItemGroup::Red)},
        {58u, LootItemInfo(LIE::VulcanicGlass, "Vulcanic Glass", "", LootItemType::Reagent, LootItemGroup::Black)},
        {61u, LootItemInfo(LIE::DullSkeletonKey, "Dull Skeleton Key", "", LootItemType::Reagent, LootItemGroup::Black)},
        {62u, LootItemInfo(LIE::FireGrains, "Fire Grains", "", LootItemType::Reagent, LootItemGroup::Red)},
        {63u, LootItemInfo(LIE::EarthDust, "Earth Dust", "", LootItemType::Reagent, LootItemGroup::White)},
        {64u, LootItemInfo(LIE::MoltenLava, "Molten Lava",
                           "Someone once mentioned that volcanic demons are using it instead of snowballs. Its "
                           "presence feels like being near several campfires at once.",
                           LootItemType::Reagent, LootItemGroup::Red)},
        {65u, LootItemInfo(
                  LIE::ClothInscription, "Cloth Inscription",
                  "Looks spooky, some of the unprepared readers have their teeth chattering and their ears shaking.",
                  LootItemType::Reagent, LootItemGroup::Purple)},
        {68u, LootItemInfo(LIE::AnchorChain, "Anchor Chain", "", LootItemType::Reagent, LootItemGroup::Red)},
        {70u, LootItemInfo(LIE::UnderworldSand, "Underworld Sand",
                           "If suddenly everyone seems to hold a grudge for no apparent reason, check there is some of "
                           "this stuff in one of your pockets.",
                           LootItemType::Reagent, LootItemGroup::Black)},
        {72u, LootItemInfo(LIE::RoseChaferBug, "Rose Chafer Bug", "", LootItemType::Reagent, LootItemGroup::Green)},
        {73u,
         LootItemInfo(LIE::ScratchedArrowhead, "Scratched Arrowhead", "", LootItemType::Reagent, LootItemGroup::Red)},
        {74u, LootItemInfo(LIE::LizzardsGlazedEye, "Lizzard's Glazed Eye", "", LootItemType::Reagent,
                           LootItemGroup::Yellow)},
        {75u, LootItemInfo(LIE::CoatButton, "Coat Button", "", LootItemType::Reagent, LootItemGroup::Red)},
        {76u, LootItemInfo(LIE::DreamwoodFrog, "Dreamwood Frog", "", LootItemType::Reagent, LootItemGroup::Green)},
        {77u, LootItemInfo(LIE::StarSilk, "Star Silk", "", LootItemType::Reagent, LootItemGroup::Purple)},
        {78u, LootItemInfo(LIE::ThickSpiderWeb, "Thick Spider Web", "", LootItemType::Reagent, LootItemGroup::Purple)},
        {79u, LootItemInfo(LIE::CoarseMetalNails, "Coarse Metal Nails", "", LootItemType::Reagent, LootItemGroup::Red)},
        {80u, LootItemInfo(LIE::MorningDew, "Morning Dew", "", LootItemType::Reagent, LootItemGroup::Purple)},
        {81u, LootItemInfo(LIE::ForestSticks, "Forest Sticks",
                           "Was breaking tree branches once again? Catch a cuff on the nape from the Forest Treant!",
                           LootItemType::Reagent, LootItemGroup::Green)},
        {82u,
         LootItemInfo(LIE::ScorchedParchment, "Scorched Parchment", "", LootItemType::Reagent, LootItemGroup::White)},
        {83u, LootItemInfo(LIE::DahliaFlowerPetals, "Dahlia Flower Petals",
                           "There was once a villager who could cook an amazing jam using those. Some monsters seemed "
                           "to love the smell and wouldn't touch him.",
                           LootItemType::Reagent, LootItemGroup::Red)},
        {84u, LootItemInfo(
                  LIE::CaterpilarWorm, "Caterpilar Worm",
                  "Consumes foiliage in enourmous quantities. It is a butterfly that changed its plans about flying.",
                  LootItemType::Reagent, LootItemGroup::Green)},
        {88u, LootItemInfo(LIE::InauguralShield, "Inaugural Shield",
                           "Only the the earliest newcomers receive this item. It's more than a shield - the entire "
                           "game smiles when you are present.",
                           LootItemType::Item, LootItemGroup::Red)},
        {89u, LootItemInfo(LIE::InauguralSword, "Inaugural Sword",
                           "Inscribed by the spirit of the Kestrum itself, this weapon marks its owner as one of the "
                           "game's few earliest newcomers.",
                           LootItemType::Item, LootItemGroup::Red)},
        {90u, LootItemInfo(LIE::DarbiumSteelSword, "Darbium Steel Sword", "", LootItemType::Item, LootItemGroup::Red)},
        {91u, LootItemInfo(LIE::PineCone, "Pine Cone", "", LootItemType::Item, LootItemGroup::Green)},
        {92u, LootItemInfo(LIE::MolarTooth, "Molar Tooth",
                           "The anticipated though unavoidable result of yet another brawl. Next time dodge faster.",
                           LootItemType::Item, LootItemGroup::White)},
        {93u,
         LootItemInfo(LIE::PsychotropicShrooms, "Psychotropic Shrooms", "", LootItemType::Item, LootItemGroup::Purple)},
        {94u, LootItemInfo(LIE::ShadowbirdEggs, "Shadowbird Eggs", "", LootItemType::Item, LootItemGroup::Black)},
        {95u, LootItemInfo(LIE::EaglesBeak, "Eagle's Beak", "", LootItemType::Item, LootItemGroup::Red)},
        {96u, LootItemInfo(LIE::BatWings, "Bat Wings", "", LootItemType::Item, LootItemGroup::Purple)},
        {98u, LootItemInfo(LIE::GoldenBar, "Golden Bar",
                           "Though doesn't look tasty, the abundance of teeth-marks suggest otherwise.",
                           LootItemType::Item, LootItemGroup::Yellow)},
        {99u, LootItemInfo(LIE::AudacityConcentrate, "Audacity Concentrate",
                           "Bold look, rolled up chest, evil sniffing - yes, that's the effect we warned you about.",
                           LootItemType::Reagent, LootItemGroup::Red)},
        {100u, LootItemInfo(LIE::FutureHopes_AbilToken, "Future Hopes Token",
                            "Collect enough of these to upgrade your ability.", LootItemType::AbilityToken,
                            LootItemGroup::Green)},
        {101u, LootItemInfo(LIE::RapidPunch_AbilToken, "Rapid Punch Token",
                            "Collect enough of these to upgrade your ability.", LootItemType::AbilityToken,
                            LootItemGroup::Red)},
        {102u, LootItemInfo(LIE::ShieldBlock_AbilToken, "Shield Block Token",
                            "Collect enough of these to upgrade your ability.", LootItemType::AbilityToken,
                            LootItemGroup::Purple)},
        {103u, LootItemInfo(LIE::PeerPressure_AbilToken, "Peer Pressure Token",
                            "Collect enough of these to upgrade your ability.", LootItemType::AbilityToken,
                            LootItemGroup::Purple)},
        {104u, LootItemInfo(LIE::Apathy_AbilToken, "Apathy Token", "Collect enough of these to upgrade your ability.",
                            LootItemType::AbilityToken, LootItemGroup::Purple)},
        {105u, LootItemInfo(LIE::RhythmOfFury_AbilToken, "Rhythm of Fury Token",
                            "Collect enough of these to upgrade your ability.", LootItemType::AbilityToken,
                            LootItemGroup::Red)},
        {106u, LootItemInfo(LIE::GroupStrike_AbilToken, "Group Strike Token",
                            "Collect enough of these to upgrade your ability.", LootItemType::AbilityToken,
                            LootItemGroup::Red)},
        {107u, LootItemInfo(LIE::CalmingStar_AbilToken, "Calming Star Token",
                            "Collect enough of these to upgrade your ability.", LootItemType::AbilityToken,
                            LootItemGroup::Yellow)},
        {108u, LootItemInfo(LIE::ColdReproach_AbilToken, "Cold Reproach Token",
                            "Collect enough of these to upgrade your ability.", LootItemType::AbilityToken,
                            LootItemGroup::Purple)},
        {109u, LootItemInfo(LIE::GoodManners_AbilToken, "Good Manners Token",
                            "Collect enough of these to upgrade your ability.", LootItemType::AbilityToken,
                            LootItemGroup::Purple)},
        {110u, LootItemInfo(LIE::AnnihilateAllEvil_AbilToken, "Annihilate All Evil Token",
                            "Collect enough of these to upgrade your ability.", LootItemType::AbilityToken,
                            LootItemGroup::Purple)},
        {111u, LootItemInfo(LIE::RubyGemstone, "Ruby Gemstone", "", LootItemType::Reagent, LootItemGroup::Red)},
        {112u, LootItemInfo(LIE::EmeraldGemstone, "Emerald Gemstone", "", LootItemType::Reagent, LootItemGroup::Green)},
        {113u, LootItemInfo(LIE::AmberGemstone, "Amber Gemstone", "", LootItemType::Reagent, LootItemGroup::Yellow)},
        {114u, LootItemInfo(LIE::DiamondGemstone, "Diamond Gemstone", "", LootItemType::Reagent, LootItemGroup::White)},
        {115u, LootItemInfo(LIE::TopazGemstone, "Topaz Gemstone", "", LootItemType::Reagent, LootItemGroup::Purple)},
        {116u, LootItemInfo(LIE::OnyxGemstone, "Onyx Gemstone", "", LootItemType::Reagent, LootItemGroup::Black)},
        {117u,
         LootItemInfo(LIE::DenialStomp_AbilToken, "Denial Stomp", "Collect enough of these to upgrade your ability.",
                      LootItemType::AbilityToken, LootItemGroup::Red)},
        {118u, LootItemInfo(LIE::PowerLeap_AbilToken, "Power Leap", "Collect enough of these to upgrade your ability.",
                            LootItemType::AbilityToken, LootItemGroup::Yellow)},
        {600000u,
         LootItemInfo(LIE::TestPerk0_PerkToken, "Test Perk 0", "THe owner of this token can unlock Test Perk 0.",
                      LootItemType::PerkToken, LootItemGroup::Black)},
        {600001u,
         LootItemInfo(LIE::TestPerk1_PerkToken, "Test Perk 1", "THe owner of this token can unlock Test Perk 1.",
                      LootItemType::PerkToken, LootItemGroup::Yellow)},
        {600002u,
         LootItemInfo(LIE::TestPerk2_PerkToken, "Test Perk 2", "THe owner of this token can unlock Test Perk 2.",
                      LootItemType::PerkToken, LootItemGroup::Red)},
    };
    for (const auto& [id, info] : rows) byId.add(id, info);
    // Derives the reverse table from the finished one, so each id stored in it is certain to exist
    // in byId. SLOT_AVAILABLE is left out because rows 18 and 41 both carry it, and one key cannot
    // stand for two ids. Those two rows can therefore be found by id, but their LIE value has no
    // entry in idByEnum. Any other value shared by two rows would need the same treatment.
    for (const auto& [id, info] : byId)
      if (info.lootItemEnum() != LIE::SLOT_AVAILABLE) idByEnum.add(info.lootItemEnum(), id);
  }
};

// The single way to the tables. They are built by the first call and not at program start, so code
// that runs during static initialisation can already use them without depending on the order in
// which source files are initialised. The reference stays valid until the program shuts down. The
// Catalogue constructor must not call this, directly or through LootInfo, because entering a
// static's initialisation again while it runs is undefined.
const Catalogue& catalogue() {
  // The language guarantees that a function-local static is built once even if several threads
  // arrive together; the later ones wait. As the instance is const, they can then share it without
  // a lock. Should the constructor throw, the next call tries again.
  static const Catalogue instance;
  return instance;
}

// Cuts the marker and everything after it off the enumerator's name. The work is done on the
// spelled name from lieName, not on the item's shown name: DenialStomp_AbilToken gives
// "DenialStomp", while the catalogue shows "Denial Stomp". Renaming such an enumerator therefore
// changes the class name that comes out.
std::string classNameBefore(LIE token, std::string_view marker) {
  const std::string_view name = lieName(token);
  const auto at = name.find(marker);
  // Reached by a token of the wrong kind or a value without a name. Asking for the ability class
  // of TestPerk0_PerkToken logs the mismatch and returns the whole "TestPerk0_PerkToken"; a value
  // outside the list has an empty name and returns "". The caller gets no other sign of failure,
  // so the result has to be checked against real class names where that matters.
  if (at == std::string_view::npos) {
    engine::log::error("LootInfo: \"" + std::string(name) + "\" holds no \"" + std::string(marker) + "\"");
    return std::string(name);
  }
  // The position of the marker is also the length of what precedes it: in "FutureHopes_AbilToken"
  // the marker starts at 11, and the first 11 characters are "FutureHopes". The marker's own
  // underscore goes with it.
  return std::string(name.substr(0, at));
}

}  // namespace

// Hands out the shared table itself, not a copy, so keeping the reference costs nothing. The first
// call to either accessor builds both tables.
const OrderedTable<uint32_t, LootItemInfo>& LootInfo::_id_to_lootItemInfo() { return catalogue().byId; }
// Look up SLOT_AVAILABLE by id instead, since this table has no entry for it.
const OrderedTable<LIE, uint32_t>& LootInfo::_lootItemEnum_toID() { return catalogue().idByEnum; }

// Turns a group number into the colour for gem pictures. The parameter is a plain integer, so
// numbers without a group can arrive; 0 and 7, for example, give an empty optional, which lets the
// caller tell "no such group" from a real colour. The numbers are matched by hand to those in
// textColor_ofGroup.
std::optional<engine::Color> LootInfo::gemColor_ofGroup(int32_t grp) {
  switch (grp) {
    case 1:
      return YellowItemGrp_color;
    case 2:
      return RedItemGrp_color;
    case 3:
      return PurpleItemGrp_color;
    case 4:
      return GreenItemGrp_color;
    case 5:
      return BlackItemGrp_color;
    case 6:
      return WhiteItemGrp_color;
    default:
      return std::nullopt;
  }
}

// The text counterpart of gemColor_ofGroup, with its own set of colours under the same numbers: 4
// is green in both. A new group has to be added to both switches, or an item would get a coloured
// gem beside a text that keeps its old colour.
std::optional<engine::Color> LootInfo::textColor_ofGroup(int32_t grp) {
  switch (grp) {
    case 1:
      return YellowItemGrp_textColor;
    case 2:
      return RedItemGrp_textColor;
    case 3:
      return PurpleItemGrp_textColor;
    case 4:
      return GreenItemGrp_textColor;
    case 5:
      return BlackItemGrp_textColor;
    case 6:
      return WhiteItemGrp_textColor;
    default:
      return std::nullopt;
  }
}

// Takes the general Graphic type, so it is not limited to text widgets; the name only says which
// set of colours is used.
void LootInfo::setTextColor_via_itemGrp(engine::ui::Graphic& text, int32_t grp) {
  // For an unknown group the widget is left exactly as it is. A widget that is used again for
  // another item then still shows the previous item's colour, so a caller that needs a neutral
  // look must set it first.
  if (auto c = textColor_ofGroup(grp)) text.color = *c;
}

// Works like setTextColor_via_itemGrp but with the gem colours, including leaving the graphic
// unchanged when the number matches no group.
void LootInfo::SetGemColor_via_itemGrp(engine::ui::Graphic& img, int32_t grp) {
  if (auto c = gemColor_ofGroup(grp)) img.color = *c;
}

// The marker has to match the ending used by the enumerators letter for letter, as the search is
// case-sensitive. RapidPunch_AbilToken gives "RapidPunch". A new ability token needs this ending
// in its enumerator, whatever its shown name is.
std::string LootInfo::Ability_ClassName_fromAbilToken(LIE token) { return classNameBefore(token, "_AbilToken"); }
// The same cut for perk tokens: TestPerk0_PerkToken gives "TestPerk0". The two functions are not
// interchangeable, because each one finds only its own marker and otherwise logs an error and
// returns the full name.
std::string LootInfo::Perk_ClassName_fromPerkToken(LIE token) { return classNameBefore(token, "_PerkToken"); }

}  // namespace Crafting
}  // namespace hw
