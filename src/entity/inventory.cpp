// The hotbar: selection, scrolling, taking blocks out and choosing blocks
// from the selectable list.
#include "entity/player.h"
#include "world/block.h"

// Keeps the hotbar's block ids, counts and selected slot, with -1 as the id of an empty slot.
// Searches by id return the lowest matching slot, and taking, selecting and replacing blocks all
// build on that search.
void Inventory_tick(Inventory* inv)
{
    for (int i = 0; i < INVENTORY_SLOTS; i++) {
        if (inv->popTime[i] > 0) inv->popTime[i]--;
    }
}

// A selection read from a file may be anything: outside the slots it counts as empty.
int32_t Inventory_getSelected(const Inventory* inv)
{
    if (inv->selected < 0 || inv->selected >= INVENTORY_SLOTS) return -1;
    return inv->slots[inv->selected];
}

static int firstSlotHolding(const Inventory* inv, int32_t id)
{
    for (int i = 0; i < INVENTORY_SLOTS; i++) {
        if (inv->slots[i] == id) return i;
    }
    return -1;
}

bool Inventory_removeResource(Inventory* inv, int32_t id)
{
    int slot = firstSlotHolding(inv, id);
    if (slot < 0) return false;
    inv->count[slot] -= 1;
    // Once emptied, the slot no longer matches searches for this id.
    if (inv->count[slot] < 1) inv->slots[slot] = -1;
    return true;
}

void Inventory_scroll(Inventory* inv, int delta)
{
    if (delta > 0) inv->selected -= 1;
    if (delta < 0) inv->selected += 1;
    // The remainder of a negative number is negative in C++, so adding the slot count turns -1
    // into the last slot.
    inv->selected = ((inv->selected % INVENTORY_SLOTS) + INVENTORY_SLOTS) % INVENTORY_SLOTS;
}

void Inventory_selectId(Inventory* inv, int32_t id)
{
    int slot = firstSlotHolding(inv, id);
    if (slot >= 0) inv->selected = slot;
}

void Inventory_replaceSlot(Inventory* inv, int index)
{
    if (index < 0 || index >= SELECTABLE_BLOCK_COUNT) return;
    if (inv->selected < 0 || inv->selected >= INVENTORY_SLOTS) return;
    int32_t id = selectableBlocks[index];
    int slot = firstSlotHolding(inv, id);
    if (slot >= 0) {
        // An id already in the hotbar trades places with the selected one, so choosing it adds no
        // duplicate.
        inv->slots[slot] = inv->slots[inv->selected];
        inv->slots[inv->selected] = id;
    } else {
        inv->slots[inv->selected] = id;
    }
}
