#!/usr/bin/env python3
"""Writes the import fixtures of this folder: small export files of GrandTotal (kolpro), Lumo
(kollumo) and MoneyMoney (kolmm), each as XML and as binary property list, and files each
importer must refuse. Run it from anywhere; it writes next to itself."""
import datetime
import os
import plistlib

HERE = os.path.dirname(os.path.abspath(__file__))


def day(y, m, d):
    return datetime.datetime(y, m, d, 10, 0, 0)


def write(name, value, binary):
    fmt = plistlib.FMT_BINARY if binary else plistlib.FMT_XML
    with open(os.path.join(HERE, name), "wb") as f:
        plistlib.dump(value, f, fmt=fmt, sort_keys=True)


GRANDTOTAL = [
    {"uid": "inv-9", "name": "RE-9", "clientName": "Muster GmbH", "gross": 119.0,
     "url": "http://127.0.0.1:1/RE-9.pdf",
     "dateDue": day(2016, 1, 20), "datePaid": day(2016, 1, 15), "dateSent": day(2016, 1, 5),
     "items": [{"uid": "line-9a", "name": "Beratung", "cost": 119.0, "taxPercentage": 19.0}]},
    {"uid": 10, "name": "RE-10", "clientName": "Beispiel AG", "gross": 214.0,
     "dateDue": day(2016, 2, 20), "dateSent": day(2016, 2, 5),
     "items": [{"uid": "line-10a", "name": "Buch", "cost": 107.0, "taxPercentage": 7},
               {"uid": "line-10b", "name": "Heft", "cost": 107.0, "taxPercentage": 7.0}]},
    {"uid": "", "name": "RE-11", "clientName": "Ohne Steuer", "gross": 50.0,
     "dateDue": day(2016, 3, 20), "dateSent": day(2016, 3, 5), "items": []},
]

LUMO = [
    {"title": "Webdesign", "number": "L-1", "address": "Muster GmbH\nStraße 1\n12345 Ort",
     "tax1Percent": 0.19, "tax2Percent": 0.07, "status": 3,
     "due": day(2016, 1, 20), "paid": day(2016, 1, 18), "sent": day(2016, 1, 5),
     "items": [{"title": "Startseite", "amount": 119.0, "isTax1Applied": True},
               {"title": "Buch", "amount": 107.0, "isTax2Applied": True},
               {"title": "Beides", "amount": 107.0, "isTax1Applied": True, "isTax2Applied": True},
               {"title": "Frei", "amount": 10.0}]},
    {"title": "Pflege", "number": "L-2", "address": "\r\nZweite Zeile", "tax1Percent": 0.19,
     "status": 1, "due": day(2016, 2, 20), "sent": day(2016, 2, 5),
     "items": [{"title": "Wartung", "amount": 238.0, "isTax1Applied": True}]},
]

MONEYMONEY = {"items": [
    {"name": "Bürobedarf Müller", "purpose": "Rechnung 12", "amount": -119.0,
     "category": "Büro", "valueDate": day(2016, 1, 4), "bookingDate": day(2016, 1, 3)},
    {"name": "Kunde", "purpose": "RE-7", "amount": 107, "comment": "pünktlich",
     "valueDate": day(2016, 1, 6), "bookingDate": day(2016, 1, 5)},
    {"name": "Null", "purpose": "", "amount": 0.0, "bookingDate": day(2016, 1, 7)},
]}

# A credit note against an invoice (GrandTotal: per invoice the two grosses, per line a negative
# line), and a Lumo invoice with a discount: all income, the negative ones lowering the VAT sums.
CREDIT_NOTES_GRANDTOTAL = [
    {"uid": "inv-20", "name": "RE-20", "clientName": "Muster GmbH", "gross": 1190.0,
     "dateDue": day(2016, 4, 20), "dateSent": day(2016, 4, 5),
     "items": [{"uid": "line-20a", "name": "Beratung", "cost": 1190.0, "taxPercentage": 19.0}]},
    {"uid": "inv-21", "name": "GS-21", "clientName": "Muster GmbH", "gross": -1190.0,
     "dateDue": day(2016, 4, 25), "dateSent": day(2016, 4, 10),
     "items": [{"uid": "line-21a", "name": "Gutschrift", "cost": -119.0, "taxPercentage": 19.0}]},
]
CREDIT_NOTES_LUMO = [
    {"title": "Webdesign", "number": "L-20", "tax1Percent": 0.19, "status": 3,
     "due": day(2016, 4, 20), "sent": day(2016, 4, 5),
     "items": [{"title": "Startseite", "amount": 119.0, "isTax1Applied": True},
               {"title": "Rabatt", "amount": -11.9, "isTax1Applied": True}]},
]
write("credit-notes.kolpro", CREDIT_NOTES_GRANDTOTAL, True)
write("credit-notes.kollumo", CREDIT_NOTES_LUMO, True)

for binary, suffix in ((False, "xml"), (True, "bin")):
    write(f"grandtotal-{suffix}.kolpro", GRANDTOTAL, binary)
    write(f"lumo-{suffix}.kollumo", LUMO, binary)
    write(f"moneymoney-{suffix}.kolmm", MONEYMONEY, binary)

# Files to refuse, each with the fault the alert names.
REFUSED = {
    "refused-root.kolpro": {"items": []},
    "refused-gross.kolpro": [GRANDTOTAL[1], {"uid": "x", "items": []}],
    "refused-gross-kind.kolpro": [{"uid": "x", "gross": "119", "items": []}],
    "refused-line-cost.kolpro": [{"uid": "x", "gross": 1.0, "items": [{"uid": "l"}]}],
    "refused-items-kind.kolpro": [{"uid": "x", "gross": 1.0, "items": ["text"]}],
    "refused-uid.kolpro": [{"uid": plistlib.UID(1), "gross": 1.0, "items": []}],
    "refused-amount.kollumo": [{"items": [{"title": "ohne Betrag"}]}],
    "refused-items.kolmm": {"transactions": []},
}
for name, value in REFUSED.items():
    write(name, value, True)

nested = []
inner = nested
for _ in range(40):
    child = []
    inner.append(child)
    inner = child
write("refused-deep.kolpro", nested, True)
