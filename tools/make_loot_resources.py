#!/usr/bin/env python3
"""Generates the loot items' icons (content/images/loot/<storage id>.png, 32 x 32) and the
"LootItem_Resources" data asset from the loot catalogue, and the perk card pictures
(content/images/perks/test_perk_<n>.png) in game/progression/LootInfo.cpp.

Each icon is drawn from the item's type and colour group: reagents are round, gemstones cut
diamonds, ability tokens framed cards, perk tokens rings, other items shields; a pattern of dots
taken from the storage id tells items of one kind and colour apart. Run from the repository root;
the output is deterministic."""
import json
import re
import struct
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
GEMS = {111, 112, 113, 114, 115, 116}
GROUP_RGB = {  # the catalogue's gem colours
    "Yellow": (255, 170, 0), "Red": (255, 73, 40), "Purple": (199, 93, 255),
    "Green": (69, 255, 166), "Black": (121, 134, 142), "White": (255, 234, 208),
}
# Worn items name their 3D template here (storage id -> template name) once the templates exist.
WORN_TEMPLATES = {88: "Inaugural Shield", 89: "Inaugural Sword"}


def catalogue_rows():
    text = (ROOT / "game/progression/LootInfo.cpp").read_text()
    pattern = r"\{(\d+)u,\s*LootItemInfo\(\s*LIE::(\w+),.*?LootItemType::(\w+),\s*LootItemGroup::(\w+)\)\}"
    return [(int(i), lie, t, g) for i, lie, t, g in re.findall(pattern, text, re.S)]


def png(pixels, size):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def inside(kind, x, y):
    """Whether the point (centred, -1..1) is inside the item's outline."""
    ax, ay = abs(x), abs(y)
    if kind == "gem":
        return ax + ay <= 0.95
    if kind == "token":
        return ax <= 0.8 and ay <= 0.9
    if kind == "perk":
        return 0.45 <= (x * x + y * y) ** 0.5 <= 0.92
    if kind == "item":
        return ax <= 0.75 and (y <= 0.2 or ax + (y - 0.2) * 0.9 <= 0.75)
    return x * x + y * y <= 0.85


def icon(storage_id, kind, rgb, size=32):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            x = (px + 0.5) / size * 2 - 1
            y = (py + 0.5) / size * 2 - 1
            if not inside(kind, x, y):
                row.append((0, 0, 0, 0))
                continue
            edge = not inside(kind, x * 1.12, y * 1.12)
            shade = 1.0 - 0.35 * (x + y + 2) / 4
            r, g, b = (int(c * shade) for c in rgb)
            cell = (px * 4 // size) + 4 * (py * 4 // size)
            dot = (storage_id >> (cell % 8)) & 1 and (px % 8 in (3, 4)) and (py % 8 in (3, 4))
            if edge:
                r, g, b = r // 3, g // 3, b // 3
            elif dot:
                r, g, b = min(255, r + 80), min(255, g + 80), min(255, b + 80)
            row.append((r, g, b, 255))
        rows.append(row)
    return png(rows, size)


def main():
    out_dir = ROOT / "content/images/loot"
    out_dir.mkdir(parents=True, exist_ok=True)
    ids, entries = [], []
    for storage_id, lie, item_type, group in catalogue_rows():
        if lie in ("NOTHING", "SLOT_AVAILABLE"):
            continue
        kind = {"AbilityToken": "token", "PerkToken": "perk", "Item": "item"}.get(item_type, "reagent")
        if storage_id in GEMS:
            kind = "gem"
        (out_dir / f"{storage_id}.png").write_bytes(icon(storage_id, kind, GROUP_RGB[group]))
        entry = {"_sprite": f"loot/{storage_id}", "_pickSounds": "loot_pick_sounds", "_dropSounds": "loot_drop_sounds"}
        if storage_id in WORN_TEMPLATES:
            entry["_wornTemplate"] = WORN_TEMPLATES[storage_id]
        ids.append(storage_id)
        entries.append(entry)
    asset = {"format": "hearthward.data", "version": 1, "type": "LootItem_Resources",
             "fields": {"_itemId_List": ids, "_resource_List": entries}}
    text = json.dumps(asset, indent=1)
    (ROOT / "content/data/LootItem_Resources.json").write_text(text + "\n")
    perk_dir = ROOT / "content/images/perks"
    perk_dir.mkdir(parents=True, exist_ok=True)
    for n, rgb in enumerate([(255, 200, 90), (120, 200, 255), (200, 140, 255)]):
        (perk_dir / f"test_perk_{n}.png").write_bytes(icon(600000 + n * 37, "perk", rgb))
    print(f"{len(ids)} icons and entries, 3 perk pictures")


if __name__ == "__main__":
    main()
