#!/usr/bin/env python3
"""Writes exchange archives in the XML form of property lists with Python's plistlib: a period
(kvdbt) and a database (kvdb2015) whose entries carry amounts with fractions, to check that they
come back exact under any locale. Run from this folder: python3 make_xml_exchange.py"""
import plistlib

from make_archives import Archive, write

AMOUNTS = [0.19, 1234.56, -12.5]


def period(a):
    def item(amount):
        pairs = [("title", a.string(f"Posten {amount}")), ("kind", 2 if amount > 0 else 1),
                 ("finalAmountWith", float(amount)), ("taxPerecent", 19.0),
                 ("date", a.date(599529600.5))]
        return a.record("Item", [("properties", lambda: a.dictionary(pairs))])

    return a.record("Thelist", [
        ("properties", lambda: a.dictionary([("title", a.string("Januar")),
                                             ("payment", 0.19)])),
        ("items", lambda: a.array([item(amount) for amount in AMOUNTS])),
        ("files", lambda: a.array([]))])


def period_archive():
    a = Archive()
    return a.data(period(a), plistlib.FMT_XML)


def database_archive():
    a = Archive()

    def year():
        return a.record("Year", [
            ("properties", lambda: a.dictionary([("dateValue", a.string("2024"))])),
            ("thelists", lambda: a.array([period(a)])),
            ("files", lambda: a.array([])),
            ("items", lambda: a.array([]))])

    def client():
        return a.record("Client", [
            ("properties", lambda: a.dictionary([("company", a.string("XML GmbH"))])),
            ("theYears", lambda: a.array([year()]))])

    root = a.dictionary([("clients2015", lambda: a.array_of(lambda: [client()]))])
    return a.data(root, plistlib.FMT_XML)


if __name__ == "__main__":
    write("xml_period.kvdbt", period_archive())
    write("xml_database.kvdb2015", database_archive())
