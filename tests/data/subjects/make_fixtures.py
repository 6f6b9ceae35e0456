#!/usr/bin/python3
"""Writes the subject import fixtures. Run from this folder; needs python3-openpyxl and LibreOffice.

name_code_headers.xlsx  openpyxl: "Name" and "Code" headers, no Section column, a numeric code.
twelve_rows.xls         LibreOffice (from an openpyxl file): 12 data rows, two without a name, one
                        without a section, and a second sheet that must be ignored.
"""
import os
import subprocess
import tempfile

import openpyxl

book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Subjects"
sheet.append(["Name", "Code"])
sheet.append(["Civic Education", "CIV"])
sheet.append(["Agricultural Science", 101])
sheet.append(["Music", None])
book.save("name_code_headers.xlsx")

book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Curriculum"
sheet.append(["Subject Name", "Subject Code", "Section"])
names = ["Geography", "History", None, "Economics", "Literature", "Government", None, "Christian Religious Studies",
         "Yoruba", "Igbo", "Hausa", "Fine Art"]
for i, name in enumerate(names):
    section = None if name == "Economics" else "Junior Secondary School"
    sheet.append([name, "IMP%02d" % (i + 1), section])
extra = book.create_sheet("Notes")
extra.append(["Subject Name", "Section"])
extra.append(["Not imported", "Junior Secondary School"])
with tempfile.TemporaryDirectory() as tmp:
    source = os.path.join(tmp, "twelve_rows.xlsx")
    book.save(source)
    subprocess.run(["soffice", "--headless", "--convert-to", "xls", "--outdir", ".", source], check=True,
                   env=dict(os.environ, HOME=tmp))
