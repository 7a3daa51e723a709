#pragma once
// Rows of the debt commands.
#include "commands/accounts/transaction_owners.h"
#include "commands/command_table.h"

namespace tavrine {

// Every row of the area, topic by topic (register.cpp).
void register_debts_commands(CommandTable& table);

void register_debt_creation(CommandTable& table);
void register_debt_movements(CommandTable& table);
void register_debt_records(CommandTable& table);
void register_debt_links(CommandTable& table);

// What the transactions that debt movements posted need from accounts' edit and delete (debt_links.cpp).
TransactionOwner debt_transaction_owner();

}  // namespace tavrine
