/*
 * Gives names to the strings under which records store their attributes, so a mistyped constant is
 * a build error and not a lookup of some other entry. The quoted text is what counts:
 * ManagedObjectSerialization writes it into its dictionaries and hands it to setValue when
 * reading, so changing a literal leaves dictionaries written earlier with the former key. Many
 * names recur across namespaces with identical text, and as the constants are plain QStrings, the
 * compiler does not notice a key taken from another class. No key here is "class" or begins with
 * the date prefix, both of which that serialization treats specially.
 */
#pragma once

#include <QString>

// The keys of the attribute dictionaries, one namespace per record class, written once here.
// Each class's default table (in its source) lists the same keys with their kinds and defaults.

namespace ClientKey {
// Being inline, each constant is one object for the whole program however many sources include
// this header. QStringLiteral lays its text out at compile time, so the constants cost no
// conversion or heap allocation at startup.
inline const QString image = QStringLiteral("image");
inline const QString company = QStringLiteral("company");
inline const QString taxNumber = QStringLiteral("taxNumber");
inline const QString elsterNumber = QStringLiteral("elsterNumber");
inline const QString taxationKind = QStringLiteral("taxationKind");
inline const QString datevConsultantNumber = QStringLiteral("datevConsultantNumber");
inline const QString datevClientNumber = QStringLiteral("datevClientNumber");
// The numbered keys run from misc1 to misc9, with no zero padding and no misc0, so code that
// builds the name from a number has to start at 1. AccountKey, GroupKey and FileKey stop at misc5;
// the other namespaces go to misc9.
inline const QString misc1 = QStringLiteral("misc1");
inline const QString misc2 = QStringLiteral("misc2");
inline const QString misc3 = QStringLiteral("misc3");
inline const QString misc4 = QStringLiteral("misc4");
inline const QString misc5 = QStringLiteral("misc5");
inline const QString misc6 = QStringLiteral("misc6");
inline const QString misc7 = QStringLiteral("misc7");
inline const QString misc8 = QStringLiteral("misc8");
inline const QString misc9 = QStringLiteral("misc9");
} // namespace ClientKey

namespace YearKey {
// A Year has no title key, unlike a Thelist or a Cashbook, whose namespaces otherwise share much
// with this one. Code that shows a title for several record classes cannot rely on one here.
inline const QString check = QStringLiteral("check");
inline const QString dateValue = QStringLiteral("dateValue");
inline const QString comment = QStringLiteral("comment");
inline const QString image = QStringLiteral("image");
inline const QString date = QStringLiteral("date");
inline const QString taxBool = QStringLiteral("taxBool");
inline const QString misc1 = QStringLiteral("misc1");
inline const QString misc2 = QStringLiteral("misc2");
inline const QString misc3 = QStringLiteral("misc3");
inline const QString misc4 = QStringLiteral("misc4");
inline const QString misc5 = QStringLiteral("misc5");
inline const QString misc6 = QStringLiteral("misc6");
inline const QString misc7 = QStringLiteral("misc7");
inline const QString misc8 = QStringLiteral("misc8");
inline const QString misc9 = QStringLiteral("misc9");
// The nine keys from here to atSum recur with the same text in ThelistKey and CashbookKey. Code
// that works on these sums can therefore serve all three classes with one set of constants, and a
// changed literal has to be changed in all three to keep that true.
inline const QString payment = QStringLiteral("payment");
inline const QString additionalPayment = QStringLiteral("additionalPayment");
inline const QString rePayment = QStringLiteral("rePayment");
inline const QString balance = QStringLiteral("balance");
inline const QString taxFeeGet = QStringLiteral("taxFeeGet");
inline const QString taxFeePay = QStringLiteral("taxFeePay");
inline const QString income = QStringLiteral("income");
inline const QString expense = QStringLiteral("expense");
inline const QString atSum = QStringLiteral("atSum");
} // namespace YearKey

namespace ThelistKey {
// The child lists of a Thelist are called items and files and share the dictionary with these
// keys. Lists are written after attributes, so an attribute key of either name would have its
// value replaced by the list.
inline const QString title = QStringLiteral("title");
inline const QString comment = QStringLiteral("comment");
inline const QString date = QStringLiteral("date");
inline const QString image = QStringLiteral("image");
inline const QString taxBool = QStringLiteral("taxBool");
inline const QString voranmeldungComment = QStringLiteral("voranmeldungComment");
// The default table makes these through numbered("misc", 9, ...) and not from the constants, so a
// tenth key needs both a line here and a higher count there.
inline const QString misc1 = QStringLiteral("misc1");
inline const QString misc2 = QStringLiteral("misc2");
inline const QString misc3 = QStringLiteral("misc3");
inline const QString misc4 = QStringLiteral("misc4");
inline const QString misc5 = QStringLiteral("misc5");
inline const QString misc6 = QStringLiteral("misc6");
inline const QString misc7 = QStringLiteral("misc7");
inline const QString misc8 = QStringLiteral("misc8");
inline const QString misc9 = QStringLiteral("misc9");
inline const QString payment = QStringLiteral("payment");
inline const QString additionalPayment = QStringLiteral("additionalPayment");
inline const QString rePayment = QStringLiteral("rePayment");
inline const QString balance = QStringLiteral("balance");
inline const QString taxFeeGet = QStringLiteral("taxFeeGet");
inline const QString taxFeePay = QStringLiteral("taxFeePay");
inline const QString income = QStringLiteral("income");
inline const QString expense = QStringLiteral("expense");
inline const QString atSum = QStringLiteral("atSum");
} // namespace ThelistKey

namespace ItemKey {
inline const QString image = QStringLiteral("image");
inline const QString kind = QStringLiteral("kind");
// Written in capitals, and keys are case-sensitive. A QVariantMap is sorted by code unit, so UUID
// comes before account and the other keys that start in lower case, and reading a dictionary sets
// it ahead of them.
inline const QString UUID = QStringLiteral("UUID");
// UUID and parentUUID occur together in four namespaces: here and in CashBookItemKey, AllowanceKey
// and InventoryItemKey. The parentTab and parentYear keys below are found in this one only.
inline const QString parentUUID = QStringLiteral("parentUUID");
inline const QString parentTab = QStringLiteral("parentTab");
inline const QString parentYear = QStringLiteral("parentYear");
inline const QString kindTitle = QStringLiteral("kindTitle");
inline const QString group = QStringLiteral("group");
// The first account key carries no number, so the series is account, account2, account3; a name
// built with a 1 would match nothing here.
inline const QString account = QStringLiteral("account");
inline const QString accountNumber = QStringLiteral("accountNumber");
inline const QString account2 = QStringLiteral("account2");
inline const QString account3 = QStringLiteral("account3");
inline const QString date = QStringLiteral("date");
inline const QString title = QStringLiteral("title");
inline const QString number = QStringLiteral("number");
inline const QString amount = QStringLiteral("amount");
inline const QString taxBool = QStringLiteral("taxBool");
inline const QString taxTag = QStringLiteral("taxTag");
// The literal has the same letters as the identifier, and the literal is what dictionaries hold; a
// value stored under another spelling would not be found through this constant.
inline const QString taxPerecent = QStringLiteral("taxPerecent");
inline const QString taxFee = QStringLiteral("taxFee");
inline const QString taxFeeGet = QStringLiteral("taxFeeGet");
inline const QString taxFeePay = QStringLiteral("taxFeePay");
// Four pairs of keys end in With and Without, beginning with income, expense, finalAmount and
// open. The two names of a pair are separate entries and both compile, so check the suffix when
// picking one.
inline const QString incomeWith = QStringLiteral("incomeWith");
inline const QString expenseWithout = QStringLiteral("expenseWithout");
inline const QString incomeWithout = QStringLiteral("incomeWithout");
inline const QString expenseWith = QStringLiteral("expenseWith");
inline const QString finalAmount = QStringLiteral("finalAmount");
// The amount that Item::sumString formats; finalAmount and finalAmountWithout are separate entries
// that it does not show.
inline const QString finalAmountWith = QStringLiteral("finalAmountWith");
inline const QString finalAmountWithout = QStringLiteral("finalAmountWithout");
inline const QString atSum = QStringLiteral("atSum");
inline const QString unpaidBool = QStringLiteral("unpaidBool");
inline const QString openWith = QStringLiteral("openWith");
inline const QString openWithout = QStringLiteral("openWithout");
inline const QString comment = QStringLiteral("comment");
// These four keys have the same text as those in FileKey. Here they are attributes on the entry
// itself, whereas a File is a record of its own that is held in a list, such as the files of a
// Thelist.
inline const QString fileBool = QStringLiteral("fileBool");
inline const QString fileTitle = QStringLiteral("fileTitle");
inline const QString filePath = QStringLiteral("filePath");
inline const QString fileNote = QStringLiteral("fileNote");
inline const QString customDatevData = QStringLiteral("customDatevData");
inline const QString customDatevAccount = QStringLiteral("customDatevAccount");
inline const QString customDatevKey = QStringLiteral("customDatevKey");
// Also in CashBookItemKey and AllowanceKey. An entry template is an Item too, so templates and
// entries use one set of keys.
inline const QString templateTitle = QStringLiteral("templateTitle");
// The bool, string, additionalDate and float keys come in threes counted from 1; AllowanceKey
// carries its float keys on to float5.
inline const QString bool1 = QStringLiteral("bool1");
inline const QString bool2 = QStringLiteral("bool2");
inline const QString bool3 = QStringLiteral("bool3");
inline const QString string1 = QStringLiteral("string1");
inline const QString string2 = QStringLiteral("string2");
inline const QString string3 = QStringLiteral("string3");
inline const QString additionalDate1 = QStringLiteral("additionalDate1");
inline const QString additionalDate2 = QStringLiteral("additionalDate2");
inline const QString additionalDate3 = QStringLiteral("additionalDate3");
inline const QString misc1 = QStringLiteral("misc1");
inline const QString misc2 = QStringLiteral("misc2");
inline const QString misc3 = QStringLiteral("misc3");
inline const QString misc4 = QStringLiteral("misc4");
inline const QString misc5 = QStringLiteral("misc5");
inline const QString misc6 = QStringLiteral("misc6");
inline const QString misc7 = QStringLiteral("misc7");
inline const QString misc8 = QStringLiteral("misc8");
inline const QString misc9 = QStringLiteral("misc9");
inline const QString float1 = QStringLiteral("float1");
inline const QString float2 = QStringLiteral("float2");
inline const QString float3 = QStringLiteral("float3");
} // namespace ItemKey

namespace AccountKey {
inline const QString number = QStringLiteral("number");
inline const QString title = QStringLiteral("title");
inline const QString date = QStringLiteral("date");
inline const QString image = QStringLiteral("image");
// Upper-case BOOL here and in datevBOOL, where YearKey, ThelistKey, ItemKey and CashbookKey write
// taxBool. The match is case-sensitive, so ItemKey::taxBool does not reach this entry.
inline const QString taxBOOL = QStringLiteral("taxBOOL");
inline const QString taxTag = QStringLiteral("taxTag");
inline const QString datevBOOL = QStringLiteral("datevBOOL");
inline const QString datevContaAccount = QStringLiteral("datevContaAccount");
inline const QString datevBookingKey = QStringLiteral("datevBookingKey");
inline const QString itemKind = QStringLiteral("itemKind");
inline const QString misc1 = QStringLiteral("misc1");
inline const QString misc2 = QStringLiteral("misc2");
inline const QString misc3 = QStringLiteral("misc3");
inline const QString misc4 = QStringLiteral("misc4");
inline const QString misc5 = QStringLiteral("misc5");
} // namespace AccountKey

namespace GroupKey {
// Every key of this namespace is in AccountKey with the same text. A mix-up between the two goes
// unnoticed until number, taxTag or another key that only accounts have is used.
inline const QString title = QStringLiteral("title");
inline const QString date = QStringLiteral("date");
inline const QString image = QStringLiteral("image");
inline const QString misc1 = QStringLiteral("misc1");
inline const QString misc2 = QStringLiteral("misc2");
inline const QString misc3 = QStringLiteral("misc3");
inline const QString misc4 = QStringLiteral("misc4");
inline const QString misc5 = QStringLiteral("misc5");
} // namespace GroupKey

namespace FileKey {
// A File has none of the plain title, date and image keys; its title stands under fileTitle.
inline const QString fileBool = QStringLiteral("fileBool");
inline const QString fileTitle = QStringLiteral("fileTitle");
inline const QString filePath = QStringLiteral("filePath");
inline const QString fileNote = QStringLiteral("fileNote");
inline const QString misc1 = QStringLiteral("misc1");
inline const QString misc2 = QStringLiteral("misc2");
inline const QString misc3 = QStringLiteral("misc3");
inline const QString misc4 = QStringLiteral("misc4");
inline const QString misc5 = QStringLiteral("misc5");
} // namespace FileKey

namespace CashbookKey {
// Matches ThelistKey except for two keys: kassenbestand exists only on this side and comment only
// on the other.
inline const QString title = QStringLiteral("title");
inline const QString kassenbestand = QStringLiteral("kassenbestand");
inline const QString date = QStringLiteral("date");
inline const QString image = QStringLiteral("image");
inline const QString taxBool = QStringLiteral("taxBool");
inline const QString voranmeldungComment = QStringLiteral("voranmeldungComment");
inline const QString misc1 = QStringLiteral("misc1");
inline const QString misc2 = QStringLiteral("misc2");
inline const QString misc3 = QStringLiteral("misc3");
inline const QString misc4 = QStringLiteral("misc4");
inline const QString misc5 = QStringLiteral("misc5");
inline const QString misc6 = QStringLiteral("misc6");
inline const QString misc7 = QStringLiteral("misc7");
inline const QString misc8 = QStringLiteral("misc8");
inline const QString misc9 = QStringLiteral("misc9");
inline const QString payment = QStringLiteral("payment");
inline const QString additionalPayment = QStringLiteral("additionalPayment");
inline const QString rePayment = QStringLiteral("rePayment");
inline const QString balance = QStringLiteral("balance");
inline const QString taxFeeGet = QStringLiteral("taxFeeGet");
inline const QString taxFeePay = QStringLiteral("taxFeePay");
inline const QString income = QStringLiteral("income");
inline const QString expense = QStringLiteral("expense");
inline const QString atSum = QStringLiteral("atSum");
} // namespace CashbookKey

namespace CashBookItemKey {
inline const QString image = QStringLiteral("image");
// The keys sumEinnahme, sumAusgabe, taxRate, taxAmount, nummer, vorfall, konto and beleg have the
// same text in AllowanceKey, so code limited to these eight can serve both classes.
inline const QString sumEinnahme = QStringLiteral("sumEinnahme");
inline const QString sumAusgabe = QStringLiteral("sumAusgabe");
inline const QString taxRate = QStringLiteral("taxRate");
inline const QString taxAmount = QStringLiteral("taxAmount");
inline const QString kassenbestand = QStringLiteral("kassenbestand");
inline const QString nummer = QStringLiteral("nummer");
inline const QString vorfall = QStringLiteral("vorfall");
inline const QString konto = QStringLiteral("konto");
inline const QString beleg = QStringLiteral("beleg");
inline const QString date = QStringLiteral("date");
inline const QString UUID = QStringLiteral("UUID");
inline const QString parentUUID = QStringLiteral("parentUUID");
inline const QString templateTitle = QStringLiteral("templateTitle");
inline const QString misc1 = QStringLiteral("misc1");
inline const QString misc2 = QStringLiteral("misc2");
inline const QString misc3 = QStringLiteral("misc3");
inline const QString misc4 = QStringLiteral("misc4");
inline const QString misc5 = QStringLiteral("misc5");
inline const QString misc6 = QStringLiteral("misc6");
inline const QString misc7 = QStringLiteral("misc7");
inline const QString misc8 = QStringLiteral("misc8");
inline const QString misc9 = QStringLiteral("misc9");
} // namespace CashBookItemKey

namespace AllowanceKey {
inline const QString sumEinnahme = QStringLiteral("sumEinnahme");
inline const QString sumAusgabe = QStringLiteral("sumAusgabe");
inline const QString taxRate = QStringLiteral("taxRate");
inline const QString taxAmount = QStringLiteral("taxAmount");
inline const QString nummer = QStringLiteral("nummer");
inline const QString vorfall = QStringLiteral("vorfall");
// Spelled titel here but title in other namespaces; ThelistKey::title would look up a different
// entry.
inline const QString titel = QStringLiteral("titel");
inline const QString konto = QStringLiteral("konto");
inline const QString beleg = QStringLiteral("beleg");
inline const QString comment = QStringLiteral("comment");
// There is no plain date key for this class, so shared code that asks for date has to use
// dateCreated or endDate here.
inline const QString dateCreated = QStringLiteral("dateCreated");
inline const QString endDate = QStringLiteral("endDate");
inline const QString sumComplete = QStringLiteral("sumComplete");
inline const QString sumPerYear = QStringLiteral("sumPerYear");
inline const QString creationYear = QStringLiteral("creationYear");
inline const QString dueYear = QStringLiteral("dueYear");
inline const QString duePeriod = QStringLiteral("duePeriod");
inline const QString UUID = QStringLiteral("UUID");
inline const QString parentUUID = QStringLiteral("parentUUID");
inline const QString templateTitle = QStringLiteral("templateTitle");
inline const QString dauerTag = QStringLiteral("dauerTag");
inline const QString misc1 = QStringLiteral("misc1");
inline const QString misc2 = QStringLiteral("misc2");
inline const QString misc3 = QStringLiteral("misc3");
inline const QString misc4 = QStringLiteral("misc4");
inline const QString misc5 = QStringLiteral("misc5");
inline const QString misc6 = QStringLiteral("misc6");
inline const QString misc7 = QStringLiteral("misc7");
inline const QString misc8 = QStringLiteral("misc8");
inline const QString misc9 = QStringLiteral("misc9");
inline const QString float1 = QStringLiteral("float1");
inline const QString float2 = QStringLiteral("float2");
inline const QString float3 = QStringLiteral("float3");
inline const QString float4 = QStringLiteral("float4");
inline const QString float5 = QStringLiteral("float5");
} // namespace AllowanceKey

namespace InventoryItemKey {
inline const QString netto = QStringLiteral("netto");
inline const QString brutto = QStringLiteral("brutto");
inline const QString title = QStringLiteral("title");
inline const QString comment = QStringLiteral("comment");
inline const QString category = QStringLiteral("category");
inline const QString date = QStringLiteral("date");
inline const QString UUID = QStringLiteral("UUID");
inline const QString parentUUID = QStringLiteral("parentUUID");
// A tenth key would be misc10, which a sorted dictionary places between misc1 and misc2, so
// numeric order could no longer be read from the map.
inline const QString misc1 = QStringLiteral("misc1");
inline const QString misc2 = QStringLiteral("misc2");
inline const QString misc3 = QStringLiteral("misc3");
inline const QString misc4 = QStringLiteral("misc4");
inline const QString misc5 = QStringLiteral("misc5");
inline const QString misc6 = QStringLiteral("misc6");
inline const QString misc7 = QStringLiteral("misc7");
inline const QString misc8 = QStringLiteral("misc8");
inline const QString misc9 = QStringLiteral("misc9");
} // namespace InventoryItemKey
