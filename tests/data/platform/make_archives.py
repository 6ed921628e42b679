#!/usr/bin/env python3
"""Writes the keyed-archive fixtures of the codec tests with Python's plistlib, a reader and
writer independent of ours. Run from this folder: python3 make_archives.py"""
import plistlib
from plistlib import UID


class Archive:
    """Lays out objects the way Foundation's keyed archiver does: "$null" first, each object
    numbered when it is first met, class descriptions shared."""

    def __init__(self):
        self.objects = ["$null"]
        self.classes = {}

    def add(self, obj):
        self.objects.append(obj)
        return UID(len(self.objects) - 1)

    def reserve(self):
        self.objects.append(None)
        return len(self.objects) - 1

    def cls(self, name, chain=None):
        if name not in self.classes:
            self.classes[name] = self.add({"$classname": name, "$classes": chain or [name, "NSObject"]})
        return self.classes[name]

    def string(self, s):
        return self.add(s)

    def date(self, seconds):
        return self.add({"NS.time": float(seconds), "$class": self.cls("NSDate")})

    def dictionary(self, pairs, mutable=True):
        index = self.reserve()
        keys = [self.string(k) for k, _ in pairs]
        values = [v if isinstance(v, UID) else v() if callable(v) else self.add(v) for _, v in pairs]
        name = "NSMutableDictionary" if mutable else "NSDictionary"
        chain = [name, "NSDictionary", "NSObject"] if mutable else [name, "NSObject"]
        self.objects[index] = {"NS.keys": keys, "NS.objects": values, "$class": self.cls(name, chain)}
        return UID(index)

    def array(self, uids):
        index = self.reserve()
        self.objects[index] = {"NS.objects": list(uids),
                               "$class": self.cls("NSMutableArray", ["NSMutableArray", "NSArray", "NSObject"])}
        return UID(index)

    def array_of(self, make_elements):
        index = self.reserve()
        self.objects[index] = {"NS.objects": make_elements(),
                               "$class": self.cls("NSMutableArray", ["NSMutableArray", "NSArray", "NSObject"])}
        return UID(index)

    def record(self, name, fields):
        index = self.reserve()
        obj = {"$class": None}
        for key, make in fields:
            obj[key] = make() if callable(make) else make
        obj["$class"] = self.cls(name)
        self.objects[index] = obj
        return UID(index)

    def data(self, root, fmt=plistlib.FMT_BINARY):
        top = {"$version": 100000, "$archiver": "NSKeyedArchiver", "$top": {"root": root},
               "$objects": self.objects}
        if fmt == plistlib.FMT_XML:
            top = xml_uids(top)
        return plistlib.dumps(top, fmt=fmt, sort_keys=False)


def xml_uids(value):
    """XML property lists spell a UID as a dictionary with the single key CF$UID."""
    if isinstance(value, UID):
        return {"CF$UID": value.data}
    if isinstance(value, dict):
        return {k: xml_uids(v) for k, v in value.items()}
    if isinstance(value, list):
        return [xml_uids(v) for v in value]
    return value


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


def client_archive(fmt=plistlib.FMT_BINARY):
    """A client with one year, one period and two entries, one entry lacking most keys."""
    a = Archive()

    def item(title, amount, with_all_keys):
        pairs = [("title", a.string(title)), ("kind", 2 if amount > 0 else 1),
                 ("finalAmountWith", float(amount)), ("taxBool", True),
                 ("date", a.date(599529600.5))]
        if with_all_keys:
            pairs += [("image", a.add({"NSName": a.string("miniItemGreenTax"), "$class": a.cls("NSImage")})),
                      ("taxTag", 1), ("UUID", a.string("1577833200")), ("bigNumber", 2**40)]
        return a.record("Item", [("properties", lambda: a.dictionary(pairs))])

    def period():
        return a.record("Thelist", [
            ("properties", lambda: a.dictionary([("title", a.string("Januar")), ("taxBool", False)])),
            ("items", lambda: a.array([item("Honorar", 119.0, True), item("Büromaterial", -23.8, False)])),
            ("files", lambda: a.array([]))])

    def year():
        shared = a.dictionary([("dateValue", a.string("2020"))])
        return a.record("Year", [
            ("properties", shared),
            ("thelists", lambda: a.array([period()])),
            ("files", lambda: a.array([])),
            ("items", lambda: a.array([])),
            ("array", UID(0))])

    def client():
        return a.record("Client", [
            ("properties", lambda: a.dictionary([("company", a.string("Müller & Söhne")),
                                                 ("taxationKind", 1)])),
            ("theYears", lambda: a.array([year()])),
            ("groups", lambda: a.array([])),
            ("accounts", lambda: a.array([]))])

    # The root comes first, then everything below it in the order it is met, as Foundation's
    # archiver numbers its objects.
    root = a.dictionary([("clients2015", lambda: a.array_of(lambda: [client()]))])
    return a.data(root, fmt)


def malformed():
    cases = {}
    cases["bad_magic"] = b"bplist99" + client_archive()[8:]

    a = Archive()
    root = a.record("Item", [("properties", UID(999))])
    cases["uid_out_of_range"] = a.data(root)

    a = Archive()
    root = a.record("Item", [("properties", lambda: a.array([]))])
    cases["properties_not_dictionary"] = a.data(root)

    a = Archive()
    root = a.record("Thelist", [("properties", lambda: a.dictionary([])),
                                ("items", lambda: a.dictionary([("x", a.string("y"))]))])
    cases["list_not_array"] = a.data(root)

    a = Archive()
    root = a.record("NSTask", [("properties", lambda: a.dictionary([]))])
    cases["unknown_class"] = a.data(root)

    a = Archive()
    index = a.reserve()
    items = a.array([UID(index)])
    a.objects[index] = {"properties": a.dictionary([]), "items": items, "files": UID(0),
                        "$class": a.cls("Thelist")}
    cases["cycle"] = a.data(UID(index))

    a = Archive()
    d = a.dictionary([("title", a.string("x")), ("kind", 1)])
    a.objects[d.data]["NS.keys"].pop()
    cases["keys_objects_mismatch"] = a.data(a.record("Item", [("properties", d)]))

    a = Archive()
    inner = a.array([])
    for _ in range(400):
        inner = a.array([inner])
    cases["deep_nesting"] = a.data(inner)

    a = Archive()
    root = a.record("Thelist", [("properties", lambda: a.dictionary([])),
                                ("items", lambda: a.array([a.record("Year", [])]))])
    cases["wrong_element_class"] = a.data(root)

    a = Archive()
    root = a.record("Item", [("properties", lambda: a.dictionary([("title", a.string("x"))]))])
    cases["truncated"] = a.data(root)[:-40]
    cases["empty"] = b""
    return cases


if __name__ == "__main__":
    write("apple_layout_client.kvdb4", client_archive())
    write("apple_layout_client_xml.kvdb4", client_archive(plistlib.FMT_XML))
    for name, data in malformed().items():
        write(f"malformed_{name}.plist", data)
