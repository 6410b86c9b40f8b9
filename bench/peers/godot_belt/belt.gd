# The belt of the twin benchmark (bench/peers/bench_belt_twin.cpp), in the
# same units (100 pixels to one world unit): `pieces` sprites with rectangle
# areas on a carrier moving left 0.05 units a frame, spaced 0.8 apart; a
# limit area that sends a piece reaching it behind the last one; a hammer
# area that is in place 15 frames out of 30; two cup areas the pieces pass
# through. Prints the time per frame over the measured frames and the work
# counters per 1000 frames, then quits. Arguments after "--":
# pieces=N frames=N warm=N.
extends Node2D

const UNIT = 100.0
const SPACING = 0.8 * UNIT
const STEP = 0.05 * UNIT

var pieces = 150
var frames = 1200
var warm = 120
var carrier
var hammer
var tail = 0.0
var frame = 0
var measuring = false
var recycled = 0
var cup_entries = 0
var strikes = 0
var t0 = 0

func make_area(name, half_w, half_h, at):
	var area = Area2D.new()
	area.name = name
	var shape = CollisionShape2D.new()
	var rect = RectangleShape2D.new()
	rect.extents = Vector2(half_w * UNIT, half_h * UNIT)
	shape.shape = rect
	area.add_child(shape)
	area.position = at
	return area

func _ready():
	for a in OS.get_cmdline_args():
		if a.begins_with("pieces="):
			pieces = int(a.substr(7))
		elif a.begins_with("frames="):
			frames = int(a.substr(7))
		elif a.begins_with("warm="):
			warm = int(a.substr(5))
	carrier = Node2D.new()
	add_child(carrier)
	for i in range(pieces):
		var p = make_area("piece", 0.25, 0.25, Vector2(1.0 * UNIT + SPACING * i, 0))
		p.add_child(Sprite.new())
		carrier.add_child(p)
		p.connect("area_entered", self, "_on_piece_entered", [p])
	tail = 1.0 * UNIT + SPACING * (pieces - 1)
	add_child(make_area("Limit", 0.1, 1.0, Vector2(-8.0 * UNIT, 0)))
	hammer = make_area("Hammer", 0.25, 0.15, Vector2(0, 0))
	add_child(hammer)
	add_child(make_area("Cup1", 0.2, 1.0, Vector2(-3.0 * UNIT, 0)))
	add_child(make_area("Cup2", 0.2, 1.0, Vector2(-5.0 * UNIT, 0)))

func _on_piece_entered(other, piece):
	if other.name == "Limit":
		tail += SPACING
		piece.position = Vector2(tail, 0)
		if measuring:
			recycled += 1
	elif other.name == "Hammer":
		if measuring:
			strikes += 1
	elif other.name.begins_with("Cup"):
		if measuring:
			cup_entries += 1

func _physics_process(_delta):
	if frame == warm:
		measuring = true
		t0 = OS.get_ticks_usec()
	elif frame == warm + frames:
		var us = float(OS.get_ticks_usec() - t0) / frames
		var per = 1000.0 / frames
		print("peer pieces=%d us_per_frame=%.3f recycled=%.1f cup_entries=%.1f strikes=%.1f" % [pieces, us, recycled * per, cup_entries * per, strikes * per])
		get_tree().quit()
		return
	carrier.position.x -= STEP
	hammer.position.y = 0.0 if (frame / 15) % 2 == 0 else 100.0 * UNIT
	frame += 1
