#!/usr/bin/python3
"""Writes the student import fixtures of this folder (committed; tests need no producer).

The same five-row roll from two producers: openpyxl (.xlsx, inline strings) and xlwt (BIFF8 .xls). One row
has no registration number; the classes name the demo school's arms in the ways people write them.
students_short_openpyxl.xlsx has no Gender or Relationship column and uses the "Reg No" and "Class Code"
headers.
students_gaps_* (openpyxl and xlwt) have blank rows between the records, an in-sheet repeat of a
registration number and a row without a last name: the sheet's row numbers must survive the blanks.

Run: /usr/bin/python3 tests/data/spreadsheets/make_student_fixtures.py [file ...]  (no names: every file)
"""

import os
import sys

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))

HEADERS = ["First Name", "Last Name", "Middle Name", "Gender", "Registration Number", "Class",
           "Guardian Name", "Guardian Phone", "Relationship", "Address", "City", "State", "Email",
           "Guardian Email"]
ROLL = [
    ["Adaeze", "Okafor", "Chioma", "Female", "BLK/2026/001", "jss 1 gold", "Mrs. Okafor", "08031234501",
     "Mother", "12 Allen Avenue", "Ikeja", "Lagos", "adaeze@example.test", ""],
    ["Tunde", "Bakare", "", "male", "BLK/2026/002", "JSS1 Diamond", "Mr. Bakare", "08031234502",
     "Father", "4 Opebi Road", "Ikeja", "Lagos", "", "bakare.family@example.test"],
    ["Halima", "Sani", "", "Female", "", "JSS 2 Gold", "Mr. Sani", "08031234503", "Father",
     "9 Toyin Street", "Ikeja", "Lagos", "", ""],
    ["Emeka", "Nwosu", "Ifeanyi", "Male", "BLK/2026/004", "SSS 1", "Mrs. Nwosu", "08031234504",
     "Guardian", "30 Oba Akran Avenue", "Ikeja", "Lagos", "", ""],
    ["Zainab", "Lawal", "", "FEMALE", "BLK/2026/005", " Primary 3 ", "Mrs. Lawal", "08031234505",
     "Mother", "7 Allen Avenue", "Ikeja", "Lagos", "", ""],
]
SHORT_HEADERS = ["First Name", "Last Name", "Reg No", "Class Code", "Guardian Name", "Address", "City",
                 "State", "Student Email"]
SHORT = [
    ["Ngozi", "Eze", "BLK/2026/101", "JSS 3", "Mrs. Eze", "1 Allen Avenue", "Ikeja", "Lagos",
     "ngozi@example.test"],
    ["Musa", "Bello", "BLK/2026/102", "Nursery 2", "Mr. Bello", "2 Allen Avenue", "Ikeja", "Lagos", ""],
]


GAPS = [
    ROLL[0],
    None,
    ROLL[1],
    ["Chidi", "Okafor", "", "Male", "blk/2026/001", "JSS 1 Gold", "Mr. Okafor", "08031234506", "Father",
     "12 Allen Avenue", "Ikeja", "Lagos", "", ""],
    None,
    None,
    ["Ruth", "", "", "Female", "BLK/2026/007", "JSS 2 Gold", "Mr. Ade", "08031234507", "Father",
     "3 Allen Avenue", "Ikeja", "Lagos", "", ""],
]


def wanted(name):
    return len(sys.argv) < 2 or name in sys.argv[1:]


def openpyxl_book(name, headers, rows):
    if not wanted(name):
        return
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Roll"
    ws.append(headers)
    for row in rows:
        ws.append([v if v != "" else None for v in (row or [])])
    wb.save(os.path.join(HERE, name))


def xlwt_book(name, headers, rows):
    if not wanted(name):
        return
    import xlwt
    wb = xlwt.Workbook()
    ws = wb.add_sheet("Roll")
    for c, h in enumerate(headers):
        ws.write(0, c, h)
    for r, row in enumerate(rows, start=1):
        for c, v in enumerate(row or []):
            if v != "":
                ws.write(r, c, v)
    wb.save(os.path.join(HERE, name))


openpyxl_book("students_openpyxl.xlsx", HEADERS, ROLL)
xlwt_book("students_xlwt.xls", HEADERS, ROLL)
openpyxl_book("students_short_openpyxl.xlsx", SHORT_HEADERS, SHORT)
openpyxl_book("students_gaps_openpyxl.xlsx", HEADERS, GAPS)
xlwt_book("students_gaps_xlwt.xls", HEADERS, GAPS)
