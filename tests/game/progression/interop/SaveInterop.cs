// Second implementation of our save files, for the interoperability test and the benchmarks:
// the saved classes with their exact class and field names, serialised by the runtime's own
// BinaryFormatter. Compiled as "Assembly-CSharp.exe" so that the library name it writes is the
// one our writer uses.
//   mono Assembly-CSharp.exe write <dir>          writes fresh_* and populated_* files
//   mono Assembly-CSharp.exe check <dir>          reads cpp_fresh_* and cpp_populated_* files, compares
//   mono Assembly-CSharp.exe bench <dir> <n>      times n writes and n reads of each populated record
//   mono Assembly-CSharp.exe readable <file>...   tells for each file whether the runtime reads it
//   mono Assembly-CSharp.exe damaged <dir>        writes damaged player files for our holders to repair
//   mono Assembly-CSharp.exe repaired <dir>       reads the files our holders wrote after repairing the
//                                                 damaged ones and after a tutorial run, compares
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Runtime.Serialization.Formatters.Binary;

namespace SceneLoading {
[Serializable]
public class ScenesDat_savable {
  public List<string> scenes_forWhenWin;
  public List<string> scenes_forWhenLoss;
  public string latestScene;
  public bool latestScene_isUnstable;
  public List<string> recentlyDecreased_scenes;
  public ScenesDat_savable(List<string> names) {
    scenes_forWhenWin = new List<string>(); scenes_forWhenLoss = new List<string>(); recentlyDecreased_scenes = new List<string>();
    scenes_forWhenWin = new List<string>(names); scenes_forWhenLoss = new List<string>(names);
    latestScene = "Suspense Fields"; latestScene_isUnstable = false;
  }
}
}

public enum CharacterBodypart {
  helm_Transf, chestBone_Transf, cloak_Transf, leftShoulderpad_Transf, rightShoulderpad_Transf, tailEnd_Transf,
  leftFootBootom_Transf, rightFootBootom_Transf, feet_Transf, leftPalmShield_Transf, rightPalmShield_Transf,
  leftPalmGrip_Transf, rightPalmGrip_Transf
}

[Serializable] public class PlayerGameplay_Savable { public int _gold = 0; }

[Serializable] public class AbilProgress_Data {
  public int _maxUnockedUpgrade_ix;
  public AbilProgress_Data(int ix) { _maxUnockedUpgrade_ix = ix; }
}

[Serializable] public class PlayerAbil_Savable {
  [NonSerialized] public string[] _default_unlocked;
  public string[] _equipped = new string[8];
  [NonSerialized] public HashSet<string> _notEquipped;
  public HashSet<string> _unlockedAbil_inGameNames = new HashSet<string>();
  public Dictionary<string, AbilProgress_Data> _abilProgress_data = new Dictionary<string, AbilProgress_Data>();
}

[Serializable] public class PlayerPerks_Savable {
  public string[] _equipped = new string[2];
  public HashSet<string> _unlockedPerk_inGameNames = new HashSet<string>();
}

[Serializable] public class CraftItem_inventoryRecord { public int itemId = 0; public int quantity = 0; }

[Serializable] public class CraftItem_records {
  public List<CraftItem_inventoryRecord> _craftScrollerSlots = new List<CraftItem_inventoryRecord>();
  public Dictionary<int, int> _itemID_onTable_toQuickCount = new Dictionary<int, int>();
  [NonSerialized] public Dictionary<int, int> _craftItems_quickCounts;
}

public static class Records {
  static readonly List<string> Scenes = new List<string> { "Immured Vault", "Mushroom Grove", "Suspense Fields" };

  // name -> (fresh, populated); the tutorial copies hold the same classes.
  public static Dictionary<string, object[]> All() {
    var d = new Dictionary<string, object[]>();
    d["pgsinf.dat"] = new object[] { new PlayerGameplay_Savable(), new PlayerGameplay_Savable { _gold = -987654 } };
    d["bctpgsinf.dat"] = new object[] { new PlayerGameplay_Savable(), new PlayerGameplay_Savable { _gold = 2147483647 } };
    d["pablsvb.dat"] = new object[] { new PlayerAbil_Savable(), Abils() };
    d["bctcpablsvb.dat"] = new object[] { new PlayerAbil_Savable(), Abils() };
    d["pprkssvb.dat"] = new object[] { new PlayerPerks_Savable(), Perks() };
    d["bctpprkssvb.dat"] = new object[] { new PlayerPerks_Savable(), Perks() };
    d["citms.dat"] = new object[] { new CraftItem_records(), Craft() };
    d["bctcitms.dat"] = new object[] { new CraftItem_records(), Craft() };
    d["pcgrh.dat"] = new object[] { FreshGear(), Gear() };
    d["sscnes.dat"] = new object[] { new SceneLoading.ScenesDat_savable(Scenes), ScenesPopulated() };
    d["csdif.dat"] = new object[] { new Dictionary<string, int>(), Difficulties() };
    return d;
  }

  static PlayerAbil_Savable Abils() {
    var a = new PlayerAbil_Savable();
    string apathy = "Apathy";
    a._equipped = new string[] { "Rhythm of Fury", null, apathy, "", apathy, null, null, "Shield Block" };
    foreach (var s in new[] { "Rhythm of Fury", apathy, "Shield Block", "Ünïcödé ✓" }) a._unlockedAbil_inGameNames.Add(s);
    a._abilProgress_data["Rhythm of Fury"] = new AbilProgress_Data(4);
    a._abilProgress_data[apathy] = new AbilProgress_Data(-1);
    a._abilProgress_data["Shield Block"] = new AbilProgress_Data(3);
    return a;
  }
  static PlayerPerks_Savable Perks() {
    var p = new PlayerPerks_Savable();
    p._equipped[1] = "TestPerk1";
    p._unlockedPerk_inGameNames.Add("TestPerk0");
    p._unlockedPerk_inGameNames.Add("TestPerk1");
    return p;
  }
  static CraftItem_records Craft() {
    var c = new CraftItem_records();
    foreach (var s in new[] { new[] { 5, 3 }, new[] { 0, 0 }, new[] { 7, 0 }, new[] { 5, 2 }, new[] { 88, 1 } })
      c._craftScrollerSlots.Add(new CraftItem_inventoryRecord { itemId = s[0], quantity = s[1] });
    c._itemID_onTable_toQuickCount[9] = 2;
    c._itemID_onTable_toQuickCount[12] = -1;
    c._itemID_onTable_toQuickCount[-5] = 7;
    return c;
  }
  static Dictionary<CharacterBodypart, uint> FreshGear() {
    var g = new Dictionary<CharacterBodypart, uint>();
    foreach (CharacterBodypart bp in Enum.GetValues(typeof(CharacterBodypart))) g[bp] = 0;
    return g;
  }
  static Dictionary<CharacterBodypart, uint> Gear() {
    var g = FreshGear();
    g[CharacterBodypart.cloak_Transf] = 88;
    g[CharacterBodypart.rightPalmGrip_Transf] = 89;
    g[CharacterBodypart.helm_Transf] = 4000000000u;
    return g;
  }
  static SceneLoading.ScenesDat_savable ScenesPopulated() {
    var s = new SceneLoading.ScenesDat_savable(Scenes);
    s.scenes_forWhenWin = new List<string> { "Mushroom Grove", "Suspense Fields", "Immured Vault" };
    s.latestScene = "Mushroom Grove";
    s.latestScene_isUnstable = true;
    s.recentlyDecreased_scenes.Add("Immured Vault");
    return s;
  }
  static Dictionary<string, int> Difficulties() {
    return new Dictionary<string, int> { { "Immured Vault", 2 }, { "Mushroom Grove", 4 }, { "Suspense Fields", 0 } };
  }
}

// The damaged player files, and what our holders must have written after repairing them, after a
// scene completion with 57 gold and after a tutorial run (see the interop test for the steps).
public static class RepairRun {
  static readonly string[] Defaults = { "Rhythm of Fury", "Denial Stomp", "Calming Star", "Future Hopes", "Good Manners",
                                        "Group Strike", "Rapid Punch", "Shield Block", "Cold Reproach", "Apathy" };
  static readonly string[] CataloguePlayerAbilities = Defaults.Concat(new[] { "Power Leap" }).ToArray();

  public static Dictionary<string, object> Damaged() {
    var d = new Dictionary<string, object>();
    d["pgsinf.dat"] = new PlayerGameplay_Savable { _gold = 500 };
    var a = new PlayerAbil_Savable();
    a._equipped = new string[] { "Rhythm of Fury", "Denial Stomp", "Calming Star", "Retired Ability", "Good Manners",
                                 "Group Strike", null, "" };
    a._unlockedAbil_inGameNames.Add("Rhythm of Fury");
    a._unlockedAbil_inGameNames.Add("Old Unlock");
    a._abilProgress_data["Rhythm of Fury"] = new AbilProgress_Data(2);
    a._abilProgress_data["Retired Ability"] = new AbilProgress_Data(1);
    a._abilProgress_data["Test Beam"] = new AbilProgress_Data(3);
    d["pablsvb.dat"] = a;
    var p = new PlayerPerks_Savable();
    p._equipped = new string[] { "Retired Perk", "Test Perk 1" };
    p._unlockedPerk_inGameNames.Add("Test Perk 1");
    p._unlockedPerk_inGameNames.Add("Retired Perk");
    d["pprkssvb.dat"] = p;
    d["citms.dat"] = Craft(new[] { 5, 3, 0, 0, 0, 0, 0, 0, 7, 0, 5, 2 }, 9, 2);
    return d;
  }

  public static Dictionary<string, object> Expected() {
    var d = new Dictionary<string, object>();
    d["pgsinf.dat"] = new PlayerGameplay_Savable { _gold = 557 };
    var a = Abilities(Defaults.Take(8).ToArray(), Defaults.Concat(new[] { "Old Unlock" }));
    a._abilProgress_data["Rhythm of Fury"] = new AbilProgress_Data(2);
    d["pablsvb.dat"] = a;
    d["pprkssvb.dat"] = Perks(new string[] { "", "Test Perk 1" }, "Test Perk 1");
    d["citms.dat"] = Craft(new[] { 5, 3, 12, 4, 0, 0, 5, 2, 9, 2 });
    d["bctpgsinf.dat"] = new PlayerGameplay_Savable { _gold = 25 };
    var slots = Defaults.Take(8).ToArray();
    slots[0] = "Cold Reproach";
    d["bctcpablsvb.dat"] = Abilities(slots, Defaults);
    d["bctpprkssvb.dat"] = Perks(new string[] { "Test Perk 2", null }, "Test Perk 2");
    d["bctcitms.dat"] = Craft(new[] { 111, 6, 0, 0 });
    return d;
  }

  static PlayerAbil_Savable Abilities(string[] slots, IEnumerable<string> unlocked) {
    var a = new PlayerAbil_Savable();
    a._equipped = slots;
    foreach (var n in unlocked) a._unlockedAbil_inGameNames.Add(n);
    foreach (var n in CataloguePlayerAbilities) a._abilProgress_data[n] = new AbilProgress_Data(-1);
    return a;
  }
  static PlayerPerks_Savable Perks(string[] slots, string unlocked) {
    var p = new PlayerPerks_Savable();
    p._equipped = slots;
    p._unlockedPerk_inGameNames.Add(unlocked);
    return p;
  }
  static CraftItem_records Craft(int[] idQuantityPairs, int tableId = 0, int tableQuantity = 0) {
    var c = new CraftItem_records();
    for (int i = 0; i + 1 < idQuantityPairs.Length; i += 2)
      c._craftScrollerSlots.Add(new CraftItem_inventoryRecord { itemId = idQuantityPairs[i], quantity = idQuantityPairs[i + 1] });
    if (tableId != 0) c._itemID_onTable_toQuickCount[tableId] = tableQuantity;
    return c;
  }
}

public static class Compare {
  public static List<string> Diff(object expected, object actual) {
    var d = new List<string>();
    if (expected.GetType() != actual.GetType()) { d.Add("root class " + actual.GetType()); return d; }
    Walk("", expected, actual, d);
    return d;
  }
  static void Walk(string path, object e, object a, List<string> d) {
    if (e == null || a == null) { if (e != a) d.Add(path + ": null mismatch"); return; }
    var t = e.GetType();
    if (t.IsPrimitive || t == typeof(string) || t.IsEnum) { if (!e.Equals(a)) d.Add(path + ": " + e + " != " + a); return; }
    if (e is System.Collections.IDictionary) {
      var ed = (System.Collections.IDictionary)e; var ad = (System.Collections.IDictionary)a;
      if (ed.Count != ad.Count) d.Add(path + ": count " + ed.Count + " != " + ad.Count);
      foreach (var k in ed.Keys) { if (!ad.Contains(k)) d.Add(path + "[" + k + "] missing"); else Walk(path + "[" + k + "]", ed[k], ad[k], d); }
      return;
    }
    if (t.IsGenericType && t.GetGenericTypeDefinition() == typeof(HashSet<>)) {
      var es = ((System.Collections.IEnumerable)e).Cast<object>().ToList(); var @as = ((System.Collections.IEnumerable)a).Cast<object>().ToList();
      if (es.Count != @as.Count || es.Any(x => !@as.Contains(x))) d.Add(path + ": set differs");
      return;
    }
    if (e is System.Collections.IList) {
      var el = (System.Collections.IList)e; var al = (System.Collections.IList)a;
      if (el.Count != al.Count) { d.Add(path + ": length " + el.Count + " != " + al.Count); return; }
      for (int i = 0; i < el.Count; ++i) Walk(path + "[" + i + "]", el[i], al[i], d);
      return;
    }
    foreach (var f in t.GetFields(System.Reflection.BindingFlags.Public | System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance)) {
      if (f.IsNotSerialized) continue;
      Walk(path + "." + f.Name, f.GetValue(e), f.GetValue(a), d);
    }
  }
}

public static class Program {
  public static int Main(string[] args) {
    var bf = new BinaryFormatter();
    string dir = args[1];
    var all = Records.All();
    if (args[0] == "write") {
      foreach (var kv in all) {
        using (var f = File.Create(Path.Combine(dir, "fresh_" + kv.Key))) bf.Serialize(f, kv.Value[0]);
        using (var f = File.Create(Path.Combine(dir, "populated_" + kv.Key))) bf.Serialize(f, kv.Value[1]);
      }
      Console.WriteLine("WROTE " + all.Count * 2);
      return 0;
    }
    if (args[0] == "check") {
      int bad = 0, checkedFiles = 0;
      foreach (var kv in all) {
        for (int k = 0; k < 2; ++k) {
          string name = (k == 0 ? "cpp_fresh_" : "cpp_populated_") + kv.Key;
          object read;
          try { using (var f = File.OpenRead(Path.Combine(dir, name))) read = bf.Deserialize(f); }
          catch (Exception ex) { Console.WriteLine("MISMATCH " + name + ": cannot be read: " + ex.GetType().Name + " " + ex.Message); ++bad; continue; }
          foreach (var line in Compare.Diff(kv.Value[k], read)) { Console.WriteLine("MISMATCH " + name + line); ++bad; }
          ++checkedFiles;
        }
      }
      Console.WriteLine((bad == 0 ? "OK " : "FAILED ") + checkedFiles);
      return bad == 0 ? 0 : 1;
    }
    if (args[0] == "damaged") {
      foreach (var kv in RepairRun.Damaged())
        using (var f = File.Create(Path.Combine(dir, kv.Key))) bf.Serialize(f, kv.Value);
      Console.WriteLine("WROTE DAMAGED");
      return 0;
    }
    if (args[0] == "repaired") {
      int bad = 0, checkedFiles = 0;
      foreach (var kv in RepairRun.Expected()) {
        object read;
        try { using (var f = File.OpenRead(Path.Combine(dir, kv.Key))) read = bf.Deserialize(f); }
        catch (Exception ex) { Console.WriteLine("MISMATCH " + kv.Key + ": cannot be read: " + ex.GetType().Name + " " + ex.Message); ++bad; continue; }
        foreach (var line in Compare.Diff(kv.Value, read)) { Console.WriteLine("MISMATCH " + kv.Key + line); ++bad; }
        ++checkedFiles;
      }
      Console.WriteLine((bad == 0 ? "OK " : "FAILED ") + checkedFiles);
      return bad == 0 ? 0 : 1;
    }
    if (args[0] == "readable") {
      foreach (var path in args.Skip(1)) {
        try {
          using (var f = File.OpenRead(path)) bf.Deserialize(f);
          Console.WriteLine("READ " + Path.GetFileName(path));
        } catch (Exception ex) {
          Console.WriteLine("REFUSED " + Path.GetFileName(path) + " " + ex.GetType().Name);
        }
      }
      return 0;
    }
    if (args[0] == "bench") {
      int n = int.Parse(args[2]);
      foreach (var kv in all) {
        object rec = kv.Value[1];
        var ms = new MemoryStream();
        bf.Serialize(ms, rec);
        byte[] bytes = ms.ToArray();
        for (int w = 0; w < Math.Min(n, 200); ++w) { var m = new MemoryStream(); bf.Serialize(m, rec); bf.Deserialize(new MemoryStream(bytes)); }
        var sw = Stopwatch.StartNew();
        for (int i = 0; i < n; ++i) { var m = new MemoryStream(); bf.Serialize(m, rec); }
        double writeNs = sw.Elapsed.TotalMilliseconds * 1e6 / n;
        sw.Restart();
        for (int i = 0; i < n; ++i) bf.Deserialize(new MemoryStream(bytes));
        double readNs = sw.Elapsed.TotalMilliseconds * 1e6 / n;
        Console.WriteLine("BENCH " + kv.Key + " " + writeNs.ToString("F0") + " " + readNs.ToString("F0"));
      }
      return 0;
    }
    Console.Error.WriteLine("usage: write|check|damaged|repaired|bench <dir> [n] | readable <file>...");
    return 2;
  }
}
