#pragma once

#include "core/queued_mutation.h"

#include <QString>

namespace zentrova::writes {

// Texts are sent trimmed by the callers; numbers as read from the form.
struct InventoryItemBody {
    QString itemName;
    QString category;
    double minThreshold = 0;
    QString unit;
    double unitCost = 0;
    QString location;
    QString supplier;
    double quantity = 0; // sent on creation only
};
struct RestockBody {
    double addedQuantity = 0;
    QString notes;
};
struct IssueBody {
    double quantity = 0; // whole
    QString issuedTo;
    QString note;
};
struct CalendarEventBody {
    QString title;
    QString description;
    QString category;
    QString startDate; // YYYY-MM-DD
    QString endDate;   // YYYY-MM-DD; empty: sent as null
};
struct BranchBody {
    QString branchName;
    QString address, city, state, lga, phoneNumber, email;
    QString description;
    QString branchCode; // creation only, left out when empty
    QString schoolId;   // creation only
};

MutationDescriptor createInventoryItem(const InventoryItemBody& body);
MutationDescriptor editInventoryItem(const QString& itemId, const InventoryItemBody& body); // no quantity
MutationDescriptor restockInventoryItem(const QString& itemId, const RestockBody& body);
MutationDescriptor issueInventoryItem(const QString& itemId, const IssueBody& body);
MutationDescriptor deleteInventoryItem(const QString& itemId);

MutationDescriptor createCalendarEvent(const CalendarEventBody& body);
MutationDescriptor editCalendarEvent(const QString& eventId, const CalendarEventBody& body);
MutationDescriptor deleteCalendarEvent(const QString& eventId);

MutationDescriptor createBranch(const BranchBody& body);
MutationDescriptor editBranch(const QString& branchId, const BranchBody& body); // never a code
MutationDescriptor setMainBranch(const QString& branchId);
MutationDescriptor deleteBranch(const QString& branchId);

ChangeFilter inventoryChanges();
ChangeFilter calendarChanges();
ChangeFilter branchChanges();

} // namespace zentrova::writes
