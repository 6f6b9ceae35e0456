#!/usr/bin/python3
"""Writes the spreadsheet fixtures of this folder. The outputs are committed, so tests need no producer.

Producers: openpyxl (python3-openpyxl: inline strings, absolute part names), LibreOffice
(libreoffice-calc-nogui: shared strings, relative part names, saved formula results, BIFF8 .xls), xlwt
(python3-xlwt: another BIFF8 writer) and files written by hand: package parts for what neither writes (rich text, phonetic runs, cells without references,
odd part names), and a BIFF5 (Excel 5/95) workbook, which no producer here still writes. zentrova_written.xlsx comes from the program's own writer: test_spreadsheet writes the
same table to its output folder on every run (written_by_zentrova.xlsx); copy that file here to refresh it.

Run: /usr/bin/python3 tests/data/spreadsheets/make_fixtures.py
"""

import datetime
import os
import shutil
import struct
import subprocess
import tempfile
import zipfile

import openpyxl
import xlwt
from openpyxl.utils.datetime import CALENDAR_MAC_1904

HERE = os.path.dirname(os.path.abspath(__file__))


def out(name):
    return os.path.join(HERE, name)


def text_cell(ws, ref, value):
    """A text that openpyxl would otherwise take for a formula."""
    cell = ws[ref]
    cell.value = value
    cell.data_type = "s"


def openpyxl_inline():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Subjects"
    ws.append(["Subject Name", " Subject Code ", "Section", "Units", "Weight", "Started", "Ends At", "Period",
               "Active"])
    ws.append(["Mathematics", "MTH", "Junior", 4, 0.1 + 0.2, datetime.date(2024, 1, 15),
               datetime.datetime(2024, 3, 1, 13, 45, 30), datetime.time(8, 30), True])
    ws.append(["English", None, "Senior", 12.0, -2.5, None, None, None, False])
    ws.append(["Basic Science", "BSC", None, 123456789012, 1e-7])
    text_cell(ws, "A5", "=1+1")
    ws["C5"] = "Junior"
    ws["E6"] = "=SUM(D2:D4)"  # openpyxl saves no result: the cell reads as empty
    ws["A12"].number_format = "yyyy-mm-dd"  # a styled, empty trailing row
    other = wb.create_sheet("Ignored")
    other.append(["Subject Name"])
    other.append(["Not read"])
    wb.save(out("openpyxl_inline.xlsx"))


def libreoffice_source(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Scores"
    ws.append(["Reg No", "Full Name", "1st CA Test", "Exam", "Total", "Label", "Passed", "Due", "Ratio", "Note"])
    ws.append(["ZS/001", "Ada Obi", 15, 52.5, "=C2+D2", '=A2&" "&B2', True, datetime.date(2024, 9, 2), "=1/0",
               "ok"])
    ws.append(["ZS/002", "Bayo Ade", 18.5, 60, "=C3+D3", '=A3&" "&B3', "=D3>50", "=DATE(2025,1,31)", 0.25])
    ws["H3"].number_format = "dd/mm/yyyy"
    ws.append(["ZS/003", None, None, 41])
    text_cell(ws, "J4", "=1+1")
    ws.append([])
    ws.append([])
    other = wb.create_sheet("Other")
    other.append(["Reg No"])
    other.append(["ZS/999"])
    wb.save(path)


def convert(source, targets):
    """LibreOffice's conversions of `source`: (extension, filter, fixture name) each."""
    with tempfile.TemporaryDirectory() as tmp:
        profile = "-env:UserInstallation=file://" + os.path.join(tmp, "profile")
        for extension, filt, name in targets:
            outdir = os.path.join(tmp, name)
            subprocess.run(["libreoffice", profile, "--headless", "--convert-to", extension + ":" + filt,
                            "--outdir", outdir, source], check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            stem = os.path.splitext(os.path.basename(source))[0]
            shutil.copy(os.path.join(outdir, stem + "." + extension), out(name))


def libreoffice():
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "libreoffice.xlsx")
        libreoffice_source(source)
        convert(source, [("xlsx", "Calc MS Excel 2007 XML", "libreoffice.xlsx"),
                         ("xls", "MS Excel 97", "libreoffice.xls")])


def libreoffice_many_strings():
    """Enough text for the .xls shared string table to continue over several records, with characters
    beyond Latin-1 on both sides of the breaks."""
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Roster"
    ws.append(["Registration Number", "Full Name", "Guardian Name", "Score"])
    for i in range(700):
        ws.append(["ZS/%05d" % i, "Ọláolúwa Ìbàdàn %d" % i if i % 3 == 0 else "Student number %d" % i,
                   "Guardian of student %d, called by a long name" % i, i * 0.5])
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "many_strings.xlsx")
        wb.save(source)
        convert(source, [("xlsx", "Calc MS Excel 2007 XML", "libreoffice_many_strings.xlsx"),
                         ("xls", "MS Excel 97", "libreoffice_many_strings.xls")])


def xlwt_book():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Staff")
    date = xlwt.easyxf(num_format_str="DD/MM/YYYY")
    for column, header in enumerate(["Staff ID", "Full Name", "Phone", "Salary", "Joined", "Active", "Role"]):
        sheet.write(0, column, header)
    rows = [("ST-001", "Ngozi Eze", 8031234567, 150000.75, datetime.date(2019, 9, 1), True, "teacher"),
            ("ST-002", "Tunde Bakare", 7012345678, -12.5, datetime.date(2021, 1, 4), False, "bursar"),
            ("ST-003", "Émile Ọ̀ṣun", None, 3, None, None, None)]
    for r, row in enumerate(rows, start=1):
        for column, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, datetime.date):
                sheet.write(r, column, value, date)
            else:
                sheet.write(r, column, value)
    sheet.write(4, 1, xlwt.Formula('"Total: "&A2'))  # xlwt saves no result: the cell reads as empty
    book.add_sheet("Ignored").write(0, 0, "Staff ID")
    book.save(out("xlwt.xls"))


def header_only():
    wb = openpyxl.Workbook()
    wb.active.append(["First Name", "Last Name", "Registration Number"])
    wb.save(out("header_only.xlsx"))


def date1904():
    wb = openpyxl.Workbook()
    wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    ws.append(["Name", "Born"])
    ws.append(["Chidi", datetime.date(2011, 6, 30)])
    wb.save(out("date1904.xlsx"))


def blank_first_sheet():
    wb = openpyxl.Workbook()
    wb.active.title = "Blank"
    wb.active["B3"].number_format = "0.00"  # styled, still blank
    wb.create_sheet("Data").append(["Name"])
    wb.save(out("blank_first_sheet.xlsx"))


NS = 'xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"


def handmade():
    """Parts by hand: a workbook outside xl/, the first sheet in workbook order stored second in the zip and
    named with an escaped space and other letter case, a header row starting at B2, prefixed elements, rich
    and phonetic shared strings, cells and rows without references, and the rarer cell types."""
    files = {}
    files["[Content_Types].xml"] = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/book/main.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        "</Types>")
    files["_rels/.rels"] = (
        f'<Relationships xmlns="{PKG_REL_NS}">'
        f'<Relationship Id="rId1" Type="{REL_NS}/officeDocument" Target="book/main.xml"/></Relationships>')
    files["book/main.xml"] = (
        f'<x:workbook {NS} xmlns:rel="{REL_NS}"><x:workbookPr/><x:sheets>'
        '<x:sheet name="Roster" sheetId="2" rel:id="rIdB"/>'
        '<x:sheet name="Later" sheetId="1" rel:id="rIdA"/>'
        "</x:sheets></x:workbook>")
    files["book/_rels/main.xml.rels"] = (
        f'<Relationships xmlns="{PKG_REL_NS}">'
        f'<Relationship Id="rIdA" Type="{REL_NS}/worksheet" Target="sheets/a.xml"/>'
        f'<Relationship Id="rIdB" Type="{REL_NS}/worksheet" Target="./sheets/../sheets/roster%20sheet.xml"/>'
        f'<Relationship Id="rIdS" Type="{REL_NS}/sharedStrings" Target="/book/strings.xml"/>'
        f'<Relationship Id="rIdT" Type="{REL_NS}/styles" Target="styles.xml"/>'
        f'<Relationship Id="rIdX" Type="{REL_NS}/hyperlink" Target="https://example.invalid/" '
        'TargetMode="External"/>'
        "</Relationships>")
    files["book/strings.xml"] = (
        f'<x:sst {NS}>'
        "<x:si><x:t>Name</x:t></x:si>"
        '<x:si><x:r><x:rPr><x:b/></x:rPr><x:t xml:space="preserve">Class </x:t></x:r><x:r><x:t>Arm</x:t></x:r></x:si>'
        "<x:si><x:t>Tolu</x:t><x:rPh sb=\"0\" eb=\"1\"><x:t>TO-LU</x:t></x:rPh></x:si>"
        "<x:si><x:t>JSS1 A</x:t></x:si>"
        "</x:sst>")
    files["book/styles.xml"] = (
        f'<x:styleSheet {NS}><x:numFmts>'
        '<x:numFmt numFmtId="164" formatCode="dd/mm/yyyy"/>'
        '<x:numFmt numFmtId="165" formatCode="[h]:mm:ss"/>'
        '<x:numFmt numFmtId="166" formatCode="0.00%"/>'
        '<x:numFmt numFmtId="167" formatCode="[$-409]mmmm\\ d\\,\\ yyyy;@"/>'
        '<x:numFmt numFmtId="168" formatCode="&quot;day&quot;\\ 0"/>'
        "</x:numFmts>"
        '<x:cellStyleXfs><x:xf numFmtId="14"/></x:cellStyleXfs>'
        '<x:cellXfs><x:xf numFmtId="0"/><x:xf numFmtId="164"/><x:xf numFmtId="165"/><x:xf numFmtId="166"/>'
        '<x:xf numFmtId="167"/><x:xf numFmtId="14"/><x:xf numFmtId="22"/><x:xf numFmtId="168"/></x:cellXfs>'
        "</x:styleSheet>")
    # Header: B2 Name, C2 "Class Arm", D2 Name again (ignored), then cells without references.
    files["book/sheets/roster sheet.xml"] = (
        f'<x:worksheet {NS}><x:sheetData>'
        '<x:row r="1"><x:c r="A1" s="1"/></x:row>'
        '<x:row r="2"><x:c r="B2" t="s"><x:v>0</x:v></x:c><x:c r="C2" t="s"><x:v>1</x:v></x:c>'
        '<x:c r="D2" t="s"><x:v>0</x:v></x:c><x:c t="inlineStr"><x:is><x:t>Joined</x:t></x:is></x:c>'
        '<x:c t="inlineStr"><x:is><x:t>Stay</x:t></x:is></x:c><x:c t="str"><x:v>Result</x:v></x:c>'
        '<x:c t="inlineStr"><x:is><x:t>Rate</x:t></x:is></x:c><x:c t="inlineStr"><x:is><x:t>Seen</x:t></x:is></x:c>'
        '<x:c t="inlineStr"><x:is><x:t>Stamp</x:t></x:is></x:c><x:c t="inlineStr"><x:is><x:t>Day</x:t></x:is></x:c>'
        '<x:c t="inlineStr"><x:is><x:t>Iso</x:t></x:is></x:c></x:row>'
        "<x:row>"
        '<x:c r="B3" t="s"><x:v>2</x:v></x:c><x:c t="s"><x:v>3</x:v></x:c><x:c t="s"><x:v>0</x:v></x:c>'
        '<x:c s="1"><x:v>45306</x:v></x:c><x:c s="2"><x:v>1.25</x:v></x:c>'
        '<x:c t="e"><x:f>1/0</x:f><x:v>#DIV/0!</x:v></x:c><x:c s="3"><x:v>0.125</x:v></x:c>'
        '<x:c s="4"><x:v>45352</x:v></x:c><x:c s="6"><x:v>45352.75</x:v></x:c><x:c s="7"><x:v>3</x:v></x:c>'
        '<x:c t="d"><x:v>2024-02-29T00:00:00</x:v></x:c></x:row>'
        '<x:row r="5"><x:c r="C5" t="inlineStr"><x:is><x:r><x:t>SS2 </x:t></x:r><x:r><x:t>B</x:t></x:r></x:is></x:c>'
        '<x:c r="B5" t="inlineStr"><x:is><x:t xml:space="preserve"> Emeka </x:t></x:is></x:c>'
        '<x:c r="E5" s="5"><x:v>60</x:v></x:c><x:c r="F5" s="2"><x:v>0.5</x:v></x:c>'
        '<x:c r="J5" t="d"><x:v>2024-03-01T08:15:00</x:v></x:c></x:row>'
        '<x:row r="6"><x:c r="D6" t="s"><x:v>99</x:v></x:c><x:c r="A6" t="inlineStr"><x:is><x:t>no header</x:t>'
        "</x:is></x:c></x:row>"
        "</x:sheetData></x:worksheet>")
    files["book/sheets/a.xml"] = (
        f'<x:worksheet {NS}><x:sheetData><x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>Wrong sheet</x:t>'
        "</x:is></x:c></x:row></x:sheetData></x:worksheet>")
    # The first sheet is stored after the other one, under another letter case than its relationship names.
    stored_as = {"book/sheets/roster sheet.xml": "BOOK/Sheets/Roster Sheet.xml"}
    order = ["[Content_Types].xml", "_rels/.rels", "book/main.xml", "book/_rels/main.xml.rels", "book/sheets/a.xml",
             "book/sheets/roster sheet.xml", "book/strings.xml", "book/styles.xml"]
    with zipfile.ZipFile(out("handmade_parts.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        for name in order:
            z.writestr(stored_as.get(name, name), files[name])


def record(kind, payload):
    return struct.pack("<HH", kind, len(payload)) + payload


def handmade_biff5():
    """Excel 5/95: a "Book" stream in a compound file, byte strings in code page 1252, LABEL, NUMBER, RK,
    MULRK and BOOLERR cells, a date format of its own."""
    def label(row, col, text):
        data = text.encode("cp1252")
        return record(0x0204, struct.pack("<HHHH", row, col, 0, len(data)) + data)

    def rk_int(value, hundredths=False):
        return (value << 2) | 2 | (1 if hundredths else 0)

    sheet_name = b"Pupils"
    globals_head = (record(0x0809, struct.pack("<HHHH", 0x0500, 0x0005, 0, 0)) +
                    record(0x0042, struct.pack("<H", 1252)) + record(0x0022, struct.pack("<H", 0)) +
                    record(0x041E, struct.pack("<HB", 164, 10) + b"DD/MM/YYYY") +
                    record(0x00E0, struct.pack("<HH", 0, 0) + bytes(12)) +
                    record(0x00E0, struct.pack("<HH", 0, 164) + bytes(12)))
    boundsheet_size = 4 + 4 + 2 + 1 + len(sheet_name)
    eof = record(0x000A, b"")
    offset = len(globals_head) + boundsheet_size + len(eof)
    workbook_globals = (globals_head + record(0x0085, struct.pack("<IBBB", offset, 0, 0, len(sheet_name)) +
                                              sheet_name) + eof)
    sheet = (record(0x0809, struct.pack("<HHHH", 0x0500, 0x0010, 0, 0)) +
             label(0, 0, "Name") + label(0, 1, "Fee") + label(0, 2, "Paid On") + label(0, 3, "Note") +
             label(1, 0, "Chidi") + record(0x0203, struct.pack("<HHHd", 1, 1, 0, 2500.5)) +
             record(0x027E, struct.pack("<HHHI", 1, 2, 1, rk_int(45306))) + label(1, 3, "Fees €") +
             label(2, 0, "Bisi") + record(0x027E, struct.pack("<HHHI", 2, 1, 0, rk_int(100))) +
             record(0x0205, struct.pack("<HHHBB", 2, 3, 0, 1, 0)) +
             label(3, 0, "Dayo") +
             record(0x00BD, struct.pack("<HHHIHIH", 3, 1, 0, rk_int(1234, True), 1, rk_int(45307), 2)) + eof)
    stream = workbook_globals + sheet
    stream += bytes(4096 - len(stream))  # at the mini stream cut-off, so it lives in regular sectors

    # Compound file, version 3: sectors 0-7 the stream, 8 the directory, 9 the FAT.
    free, end, fat_sector, no_stream = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF
    header = (bytes.fromhex("D0CF11E0A1B11AE1") + bytes(16) + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) +
              bytes(6) + struct.pack("<IIIIIIIII", 0, 1, 8, 0, 4096, end, 0, end, 0) +
              struct.pack("<I", 9) + struct.pack("<I", free) * 108)

    def entry(name, kind, child, start, size):
        encoded = (name + "\0").encode("utf-16-le")
        return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1) +
                struct.pack("<III", no_stream, no_stream, child) + bytes(16) + bytes(4) + bytes(16) +
                struct.pack("<IQ", start, size))

    directory = entry("Root Entry", 5, 1, end, 0) + entry("Book", 2, no_stream, 0, 4096)
    directory = directory.ljust(512, b"\0")
    fat = [1, 2, 3, 4, 5, 6, 7, end, end, fat_sector] + [free] * 118
    with open(out("handmade_biff5.xls"), "wb") as f:
        f.write(header + stream + directory + struct.pack("<128I", *fat))


def damaged():
    with open(out("not_a_spreadsheet.xlsx"), "w") as f:
        f.write("Subject Name,Subject Code\nMathematics,MTH\n")
    open(out("empty.xlsx"), "wb").close()
    with open(out("libreoffice.xlsx"), "rb") as f:
        data = f.read()
    with open(out("truncated.xlsx"), "wb") as f:
        f.write(data[: len(data) * 6 // 10])
    with open(out("libreoffice.xls"), "rb") as f:
        data = f.read()
    with open(out("truncated.xls"), "wb") as f:
        f.write(data[: len(data) // 2])
    with zipfile.ZipFile(out("zip_without_workbook.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("readme.txt", "not a workbook")
    # A worksheet that inflates to 170 MB of blanks from a few hundred kilobytes.
    blank = b" " * (170 * 1024 * 1024)
    with zipfile.ZipFile(out("oversized_part.xlsx"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("_rels/.rels", f'<Relationships xmlns="{PKG_REL_NS}"><Relationship Id="rId1" '
                                  f'Type="{REL_NS}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml", f'<x:workbook {NS} xmlns:r="{REL_NS}"><x:sheets>'
                                      '<x:sheet name="S" sheetId="1" r:id="rId1"/></x:sheets></x:workbook>')
        z.writestr("xl/_rels/workbook.xml.rels", f'<Relationships xmlns="{PKG_REL_NS}"><Relationship Id="rId1" '
                                                 f'Type="{REL_NS}/worksheet" Target="s.xml"/></Relationships>')
        z.writestr("xl/s.xml", f"<x:worksheet {NS}><x:sheetData>".encode() + blank +
                   b"</x:sheetData></x:worksheet>")


def main():
    openpyxl_inline()
    libreoffice()
    libreoffice_many_strings()
    xlwt_book()
    header_only()
    date1904()
    blank_first_sheet()
    handmade()
    handmade_biff5()
    damaged()


if __name__ == "__main__":
    main()
