#!/usr/bin/python3
"""Writes the staff import fixtures. Run from this folder; needs python3-openpyxl.

openpyxl_staff.xlsx  openpyxl (shared strings): "Full Name" with three words, headers with stray spaces,
                     a role typed "Teacher", a phone typed as a number and one row without a phone.
"""
import openpyxl

book = openpyxl.Workbook()
sheet = book.active
sheet.title = "Faculty"
sheet.append(["Full Name", " Staff ID ", "Email", "Phone", "Gender", "Role"])
sheet.append(["Chinedu Ike Okafor", "ZDA/STF/201", "chinedu@example.com", "08031234567", "Male", "Teacher"])
sheet.append(["Grace Udo", "ZDA/STF/202", None, 8039876543, "Female", "librarian"])
sheet.append(["Musa Bala", "ZDA/STF/203", None, None, None, None])
sheet.append(["Halima Sani", "ZDA/STF/204", "halima@example.com", "0805 111 2222", "Female", "COUNSELOR"])
sheet.append(["Peter Okon", "ZDA/STF/205", None, "08060000000", None, "non-academic"])
book.save("openpyxl_staff.xlsx")
